#pragma once

#include <string>

#include <sys/types.h>

// An Xvfb of the test's own, started before the application object so that Qt
// can be put on it (DISPLAY and QT_QPA_PLATFORM=xcb), and ended with the
// object. Plain POSIX: no Qt object may exist yet when it starts.
class PrivateXServer {
public:
    // One screen of `size` pixels ("1920x1080").
    explicit PrivateXServer(const std::string &size = "1280x720");
    ~PrivateXServer();
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;

    bool ok() const { return error_.empty(); }
    bool missing() const { return missing_; }  // Xvfb is not installed
    const std::string &error() const { return error_; }
    const std::string &display() const { return display_; }  // ":12"

    // Makes this process's Qt use the server: before QApplication.
    void use_for_qt() const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
    bool missing_ = false;
};
