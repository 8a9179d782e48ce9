#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// What the operating system's media session says, before any decoding:
// (nothing, nothing) when there is no session, no properties or the query
// failed; (title, nothing) when there is no usable thumbnail.
struct MediaSnapshot {
    std::optional<QString> title;
    std::optional<QByteArray> thumbnail;

    bool operator==(const MediaSnapshot &) const = default;
};

// Reads the current media session. query() blocks, runs on a worker thread (one
// call at a time), never throws, and bounds every wait inside.
class MediaSession {
public:
    virtual ~MediaSession() = default;
    virtual MediaSnapshot query() = 0;
};

// Always (nothing, nothing).
std::shared_ptr<MediaSession> make_null_media_session();
