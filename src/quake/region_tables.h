#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

// JMA's forecast regions as the earthquake service names them, with the
// prefectures (in the 47-name form of the settings, 東京都, 北海道) they lie in.
// Early warnings name 府県予報区 without 都/府/県 (東京, 伊豆諸島, 北海道道北);
// tsunami forecasts name 津波予報区 (東京湾内湾, 千葉県九十九里・外房), some of
// which span several prefectures.

struct EarlyWarningRegion {
    QStringView pref;        // as in an early warning's `areas[].pref`
    QStringView prefecture;  // 東京都
};

struct TsunamiRegion {
    int jma_code = 0;
    QStringView name;  // as in a tsunami forecast's `areas[].name`
    std::vector<QStringView> prefectures;
};

const std::vector<EarlyWarningRegion> &early_warning_regions();
const std::vector<TsunamiRegion> &tsunami_regions();

// The prefecture of an early warning's region; empty for a name not in the table.
QString early_warning_prefecture(QStringView pref);

// The prefectures a tsunami forecast region covers; empty for a name not in the
// table. JMA's older spelling 奄美諸島・トカラ列島 is read as today's 奄美群島・トカラ列島.
QStringList tsunami_region_prefectures(QStringView name);
