/*
 * Holds the tables of JMA's forecast regions as function-local statics and looks names up in them.
 * Each lookup walks its vector in order and compares names exactly: early_warning_prefecture gives
 * the single prefecture of an early-warning region name, tsunami_region_prefectures every
 * prefecture of a tsunami region name. The rows hold QStringView of string literals, which live as
 * long as the program, so the views the tables hand out stay valid.
 */
#include "quake/region_tables.h"

// Written out from JMA's lists of forecast regions; tests check every row
// against the tables they were made from.

const std::vector<EarlyWarningRegion> &early_warning_regions()
{
    // 緊急地震速報で用いる府県予報区: the name an early warning writes in
    // `areas[].pref`, and the prefecture it lies in.
    static const std::vector<EarlyWarningRegion> regions = {
        {u"北海道道央", u"北海道"}, {u"北海道道南", u"北海道"}, {u"北海道道北", u"北海道"},
        {u"北海道道東", u"北海道"}, {u"青森", u"青森県"},       {u"岩手", u"岩手県"},
        {u"宮城", u"宮城県"},       {u"秋田", u"秋田県"},       {u"山形", u"山形県"},
        {u"福島", u"福島県"},       {u"茨城", u"茨城県"},       {u"栃木", u"栃木県"},
        {u"群馬", u"群馬県"},       {u"埼玉", u"埼玉県"},       {u"千葉", u"千葉県"},
        {u"東京", u"東京都"},       {u"伊豆諸島", u"東京都"},   {u"小笠原", u"東京都"},
        {u"神奈川", u"神奈川県"},   {u"新潟", u"新潟県"},       {u"富山", u"富山県"},
        {u"石川", u"石川県"},       {u"福井", u"福井県"},       {u"山梨", u"山梨県"},
        {u"長野", u"長野県"},       {u"岐阜", u"岐阜県"},       {u"静岡", u"静岡県"},
        {u"愛知", u"愛知県"},       {u"三重", u"三重県"},       {u"滋賀", u"滋賀県"},
        {u"京都", u"京都府"},       {u"大阪", u"大阪府"},       {u"兵庫", u"兵庫県"},
        {u"奈良", u"奈良県"},       {u"和歌山", u"和歌山県"},   {u"鳥取", u"鳥取県"},
        {u"島根", u"島根県"},       {u"岡山", u"岡山県"},       {u"広島", u"広島県"},
        {u"山口", u"山口県"},       {u"徳島", u"徳島県"},       {u"香川", u"香川県"},
        {u"愛媛", u"愛媛県"},       {u"高知", u"高知県"},       {u"福岡", u"福岡県"},
        {u"佐賀", u"佐賀県"},       {u"長崎", u"長崎県"},       {u"熊本", u"熊本県"},
        {u"大分", u"大分県"},       {u"宮崎", u"宮崎県"},       {u"鹿児島", u"鹿児島県"},
        {u"奄美群島", u"鹿児島県"}, {u"沖縄本島", u"沖縄県"},   {u"大東島", u"沖縄県"},
        {u"宮古島", u"沖縄県"},     {u"八重山", u"沖縄県"},
    };
    // The vector is initialised on the first call only; every call returns a reference to that
    // same vector.
    return regions;
}

// One row per tsunami forecast region, codes rising; rows 312, 391 and 712 list more than one
// prefecture.
const std::vector<TsunamiRegion> &tsunami_regions()
{
    // 津波予報区: JMA's code, the name a tsunami forecast writes in
    // `areas[].name`, and the prefectures whose coast it covers.
    static const std::vector<TsunamiRegion> regions = {
        {100, u"北海道太平洋沿岸東部", {u"北海道"}},
        {101, u"北海道太平洋沿岸中部", {u"北海道"}},
        {102, u"北海道太平洋沿岸西部", {u"北海道"}},
        {110, u"北海道日本海沿岸北部", {u"北海道"}},
        {111, u"北海道日本海沿岸南部", {u"北海道"}},
        {120, u"オホーツク海沿岸", {u"北海道"}},
        {200, u"青森県日本海沿岸", {u"青森県"}},
        {201, u"青森県太平洋沿岸", {u"青森県"}},
        {202, u"陸奥湾", {u"青森県"}},
        {210, u"岩手県", {u"岩手県"}},
        {220, u"宮城県", {u"宮城県"}},
        {230, u"秋田県", {u"秋田県"}},
        {240, u"山形県", {u"山形県"}},
        {250, u"福島県", {u"福島県"}},
        {300, u"茨城県", {u"茨城県"}},
        {310, u"千葉県九十九里・外房", {u"千葉県"}},
        {311, u"千葉県内房", {u"千葉県"}},
        {312, u"東京湾内湾", {u"東京都", u"千葉県", u"神奈川県"}},
        {320, u"伊豆諸島", {u"東京都"}},
        {321, u"小笠原諸島", {u"東京都"}},
        {330, u"相模湾・三浦半島", {u"神奈川県"}},
        {340, u"新潟県上中下越", {u"新潟県"}},
        {341, u"佐渡", {u"新潟県"}},
        {350, u"富山県", {u"富山県"}},
        {360, u"石川県能登", {u"石川県"}},
        {361, u"石川県加賀", {u"石川県"}},
        {370, u"福井県", {u"福井県"}},
        {380, u"静岡県", {u"静岡県"}},
        {390, u"愛知県外海", {u"愛知県"}},
        {391, u"伊勢・三河湾", {u"愛知県", u"三重県"}},
        {400, u"三重県南部", {u"三重県"}},
        {500, u"京都府", {u"京都府"}},
        {510, u"大阪府", {u"大阪府"}},
        {520, u"兵庫県北部", {u"兵庫県"}},
        {521, u"兵庫県瀬戸内海沿岸", {u"兵庫県"}},
        {522, u"淡路島南部", {u"兵庫県"}},
        {530, u"和歌山県", {u"和歌山県"}},
        {540, u"鳥取県", {u"鳥取県"}},
        {550, u"島根県出雲・石見", {u"島根県"}},
        {551, u"隠岐", {u"島根県"}},
        {560, u"岡山県", {u"岡山県"}},
        {570, u"広島県", {u"広島県"}},
        {580, u"徳島県", {u"徳島県"}},
        {590, u"香川県", {u"香川県"}},
        {600, u"愛媛県宇和海沿岸", {u"愛媛県"}},
        {601, u"愛媛県瀬戸内海沿岸", {u"愛媛県"}},
        {610, u"高知県", {u"高知県"}},
        {700, u"山口県日本海沿岸", {u"山口県"}},
        {701, u"山口県瀬戸内海沿岸", {u"山口県"}},
        {710, u"福岡県瀬戸内海沿岸", {u"福岡県"}},
        {711, u"福岡県日本海沿岸", {u"福岡県"}},
        // Whether Kagoshima's shore of the Yatsushiro Sea (Izumi, Nagashima) is
        // forecast here or under 鹿児島県西部 is not certain: a forecast here
        // alerts Kagoshima too rather than miss it.
        {712, u"有明・八代海", {u"福岡県", u"佐賀県", u"長崎県", u"熊本県", u"鹿児島県"}},
        {720, u"佐賀県北部", {u"佐賀県"}},
        {730, u"長崎県西方", {u"長崎県"}},
        {731, u"壱岐・対馬", {u"長崎県"}},
        {740, u"熊本県天草灘沿岸", {u"熊本県"}},
        {750, u"大分県瀬戸内海沿岸", {u"大分県"}},
        {751, u"大分県豊後水道沿岸", {u"大分県"}},
        {760, u"宮崎県", {u"宮崎県"}},
        {770, u"鹿児島県東部", {u"鹿児島県"}},
        {771, u"種子島・屋久島地方", {u"鹿児島県"}},
        {772, u"奄美群島・トカラ列島", {u"鹿児島県"}},
        {773, u"鹿児島県西部", {u"鹿児島県"}},
        {800, u"沖縄本島地方", {u"沖縄県"}},
        {801, u"大東島地方", {u"沖縄県"}},
        {802, u"宮古島・八重山地方", {u"沖縄県"}},
    };
    // Built once and shared by reference, as the early-warning table is.
    return regions;
}

// The first exact match wins: 北海道道北 and the other three Hokkaido names map to 北海道, while a name
// written with its suffix, such as 東京都, finds no row.
QString early_warning_prefecture(QStringView pref)
{
    for (const EarlyWarningRegion &r : early_warning_regions())
        if (r.pref == pref)
            return r.prefecture.toString();
    // An unknown name returns an empty QString.
    return {};
}

QStringList tsunami_region_prefectures(QStringView name)
{
    // Only this one older spelling is rewritten, and only on an exact match, before the search.
    if (name == u"奄美諸島・トカラ列島")
        name = u"奄美群島・トカラ列島";
    QStringList out;
    // The search stops at the first row with this name and copies that row's prefectures in table
    // order: 東京湾内湾 gives 東京都, 千葉県, 神奈川県.
    for (const TsunamiRegion &r : tsunami_regions()) {
        if (r.name != name)
            continue;
        for (QStringView p : r.prefectures)
            out << p.toString();
        break;
    }
    // An empty list when no row matched.
    return out;
}
