#pragma once

#include "quake/map_view.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// What a quake's reports (code 551) say beyond the alert for the prefecture,
// as a broadcast gives it: when, where and how deep, how large, whether a
// tsunami follows, and how strongly each prefecture shook. A quake's reports
// are merged: each fact comes from the latest report that knows it, by issue
// time, so that a report brought late by the catch-up never undoes a newer
// one.
//
// The service writes `earthquake.time` in JST; `hypocenter.latitude` and
// `longitude` -200, `depth` and `magnitude` -1 when not known (the prompt
// report, 震度速報, knows none of them); `depth` 0 for "ごく浅い" (shallower
// than JMA states); `domesticTsunami` one of None, NonEffective, Checking,
// Watch, Warning, Unknown; each point its prefecture `pref` and scale code.

template <class T> struct ReportedFact {
    T value;
    QDateTime issued;  // the issue time of the report that said it

    bool operator==(const ReportedFact &) const = default;
};

struct QuakeFacts {
    // `earthquake.time`; a prompt report's is the minute the shaking was
    // detected, so a later report's origin time takes its place.
    std::optional<ReportedFact<QDateTime>> time;
    bool time_is_origin = false;
    std::optional<ReportedFact<GeoPoint>> epicentre;
    std::optional<ReportedFact<double>> depth_km;
    std::optional<ReportedFact<double>> magnitude;
    std::optional<ReportedFact<QString>> domestic_tsunami;
    // The strongest intensity observed in each prefecture, from the latest
    // report listing any: a detailed report lists more than the prompt did.
    std::optional<ReportedFact<PrefectureIntensities>> shaking;

    // Takes in what `report` knows and the facts here do not, or know from
    // an earlier report.
    void merge(const QuakeFacts &report);

    bool operator==(const QuakeFacts &) const = default;
};

// Reads one report. Members of another kind, or out of range, are unknown;
// points whose prefecture is not one of the 47 are left out.
QuakeFacts read_quake_facts(const QJsonObject &report);

// What a drill shows: the prefecture at the level asked for.
QuakeFacts drill_facts(const QString &prefecture, const Intensity &level);

// "1日16時10分ごろ", in JST.
QString origin_time_text(const QDateTime &time);
// "M7.4"; "" when not known.
QString magnitude_text(const std::optional<double> &magnitude);
// "深さ 10km", "深さ ごく浅い" for 0; "" when not known.
QString depth_text(const std::optional<double> &depth_km);
// The line a broadcast gives for `domesticTsunami`; "" for another value.
QString domestic_tsunami_text(const QString &value);
