/*
 * Runs the Windows media session and media pause back-ends against one shared, scripted World that
 * every test resets, scripts and then reads back. Each query row sets the world up through a
 * Script, calls query() once and checks the returned title and thumbnail. It also checks what the
 * World recorded: the longest wait, any cancels, apartment entries and exits, and the single
 * stream read. Each pause row pauses, changes the world while the pause is held, resumes and
 * checks pause and play counts and the final playback status. The last test checks that the
 * apartment usage is taken once for the whole process.
 */
#include "fake_winrt.h"
#include "media/media_pause.h"
#include "media/media_session.h"
#include "media/thumbnail_cap.h"
#include "platform/media_platform.h"

#include "support/test_main.h"

#include <QtTest>

#include <atomic>

// The Windows media session's rules, run on Linux: media_session_winrt.cpp and
// media_pause_winrt.cpp are compiled here against stand-ins for the Windows Runtime (tests/winrt_fake),
// which answer as the test scripts them. What the real Windows Runtime does is
// checked only by the Windows build.

using fake_winrt::AsyncStatus;
using fake_winrt::World;
using Script = std::function<void(World &)>;
using fake_winrt::PlaybackStatus;
// Lets PlaybackStatus be a QTest data column, so pause_and_resume_data can store it and
// pause_and_resume can fetch it.
Q_DECLARE_METATYPE(PlaybackStatus)

namespace {

// The bytes every row with a thumbnail expects back: cover_of_size puts them in the stream, and
// the expected NowPlaying values compare against them whole.
const QByteArray k_cover = QByteArrayLiteral("\x89PNG\r\n\x1a\n pretend cover bytes");

// Sets the stream's reported size apart from the bytes it holds, so rows can claim a zero,
// oversized or off-by-one length while the bytes stay k_cover. With size k_cover.size() + 1, a
// read asked for the whole stream gets one byte fewer than asked.
void cover_of_size(World &w, std::uint64_t size)
{
    w.stream_size = size;
    w.stream_bytes = k_cover.toStdString();
}

}  // namespace

class TestMediaSessionWinRt : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One row per outcome of query(); reads says whether exactly one stream read must happen,
    // which is false for every row that fails before the read.
    void query_data()
    {
        QTest::addColumn<Script>("script");
        QTest::addColumn<NowPlaying>("expected");
        QTest::addColumn<bool>("reads");

        const QString song = QStringLiteral("Song");
        const NowPlaying nothing{};
        const NowPlaying title_only{song, std::nullopt};
        const NowPlaying full{song, k_cover};
        // Reported size equals the bytes held, so a whole-stream read succeeds and the cover comes
        // back intact.
        const auto with_cover = [](World &w) { cover_of_size(w, std::uint64_t(k_cover.size())); };

        QTest::newRow("title and cover") << Script(with_cover) << full << true;
        QTest::newRow("Japanese title") << Script([&](World &w) {
            with_cover(w);
            w.title = L"夜に駆ける";
        }) << NowPlaying{QStringLiteral("夜に駆ける"), k_cover}
                                        << true;
        // The cover must come out the same whether the read fills the caller's buffer or hands
        // back one of its own.
        QTest::newRow("stream hands back its own buffer") << Script([&](World &w) {
            with_cover(w);
            w.read_returns_own_buffer = true;
        }) << full << true;

        // Steps before the thumbnail: any failure is no music.
        QTest::newRow("manager request fails")
            << Script([](World &w) { w.manager_status = AsyncStatus::Error; }) << nothing << false;
        // A status left at Started never completes, so the bounded wait runs out and the request
        // must be cancelled; query() checks this through times_out.
        QTest::newRow("manager request times out")
            << Script([](World &w) { w.manager_status = AsyncStatus::Started; }) << nothing << false;
        QTest::newRow("no manager") << Script([](World &w) { w.has_manager = false; }) << nothing << false;
        QTest::newRow("no current session")
            << Script([](World &w) { w.has_session = false; }) << nothing << false;
        QTest::newRow("properties request cancelled")
            << Script([](World &w) { w.properties_status = AsyncStatus::Canceled; }) << nothing << false;
        QTest::newRow("properties request throws")
            << Script([](World &w) { w.properties_call_throws = true; }) << nothing << false;
        QTest::newRow("no properties")
            << Script([](World &w) { w.has_properties = false; }) << nothing << false;
        // Even with a title and cover ready, a failed apartment entry gives nothing, and query()
        // checks that no entry is counted.
        QTest::newRow("apartment cannot be entered") << Script([&](World &w) {
            with_cover(w);
            w.apartment_fails = true;
        }) << nothing << false;

        // A title and a thumbnail that cannot be had: the title stays.
        QTest::newRow("no thumbnail")
            << Script([](World &w) { w.has_thumbnail = false; }) << title_only << false;
        // An empty title still counts as a title: the expected value holds a QString, not nullopt.
        QTest::newRow("empty title passed on") << Script([](World &w) {
            w.has_thumbnail = false;
            w.title.clear();
        }) << NowPlaying{QString(), std::nullopt}
                                               << false;
        QTest::newRow("thumbnail does not open") << Script([&](World &w) {
            with_cover(w);
            w.open_status = AsyncStatus::Error;
        }) << title_only << false;
        // These three rows are refused from the reported size alone, before any read, so reads is
        // false.
        QTest::newRow("size zero") << Script([](World &w) { cover_of_size(w, 0); }) << title_only << false;
        QTest::newRow("size beyond 32 bits")
            << Script([](World &w) { cover_of_size(w, std::uint64_t{1} << 32); }) << title_only << false;
        QTest::newRow("size past the cap")
            << Script([](World &w) { cover_of_size(w, k_max_thumbnail_bytes + 1); }) << title_only << false;
        // The read is made, asking for the whole reported size, but it returns one byte short, so
        // the thumbnail is dropped and only the title stays.
        QTest::newRow("short read") << Script([](World &w) {
            cover_of_size(w, std::uint64_t(k_cover.size()) + 1);
        }) << title_only << true;
        // The read starts and never completes: the wait runs out, the read is cancelled and the
        // title is kept.
        QTest::newRow("read times out") << Script([&](World &w) {
            with_cover(w);
            w.read_status = AsyncStatus::Started;
        }) << title_only << true;
        QTest::newRow("reader fails") << Script([&](World &w) {
            with_cover(w);
            w.read_bytes_throws = true;
        }) << title_only << true;
    }

    void query()
    {
        QFETCH(Script, script);
        QFETCH(NowPlaying, expected);
        QFETCH(bool, reads);

        World &w = fake_winrt::world();
        // Reset before scripting: World is one shared object, so flags and counters from the
        // previous row would otherwise carry over.
        w = World{};
        script(w);
        // Only a Started manager or read request is left running in these rows, so exactly those
        // rows must end in a cancel and every other row must cancel nothing.
        const bool times_out =
            w.manager_status == AsyncStatus::Started || w.read_status == AsyncStatus::Started;

        const NowPlaying got = make_platform_media_session()->query();

        QCOMPARE(got.title, expected.title);
        QCOMPARE(got.thumbnail, expected.thumbnail);
        // Every wait bounded (2 s a step); a step left running is cancelled.
        QVERIFY(w.longest_wait_ms <= 2000);
        QCOMPARE(w.cancels > 0, times_out);
        // The apartment is left exactly as often as it was entered.
        QCOMPARE(w.apartments_left, w.apartments_entered);
        // Entered once per query, or never when entry is scripted to fail.
        QCOMPARE(w.apartments_entered, w.apartment_fails ? 0 : 1);
        // One read of the whole stream into a buffer of that capacity, no options.
        QCOMPARE(w.reads, reads ? 1 : 0);
        if (reads) {
            // Count and capacity equal the reported size, not the bytes held: in the short read
            // row both are k_cover.size() + 1.
            QCOMPARE(std::uint64_t(w.read_count), w.stream_size);
            QCOMPARE(std::uint64_t(w.read_capacity), w.stream_size);
            QVERIFY(w.read_options == winrt::Windows::Storage::Streams::InputStreamOptions::None);
        }
    }

    // before is applied before pause(); during is applied after the pause has settled and before
    // resume().
    void pause_and_resume_data()
    {
        QTest::addColumn<Script>("before");  // the session when the alert opens
        QTest::addColumn<Script>("during");  // what happens to it before the alert closes
        QTest::addColumn<int>("pauses");
        QTest::addColumn<int>("plays");
        QTest::addColumn<PlaybackStatus>("after");
        const Script nothing = [](World &) {};
        QTest::newRow("playing: paused, then played again")
            << nothing << nothing << 1 << 1 << PlaybackStatus::Playing;
        QTest::newRow("paused by the user: left paused")
            << Script([](World &w) { w.playback_status = PlaybackStatus::Paused; }) << nothing << 0 << 0
            << PlaybackStatus::Paused;
        QTest::newRow("stopped by the user meanwhile: left stopped")
            << nothing << Script([](World &w) { w.playback_status = PlaybackStatus::Stopped; }) << 1 << 0
            << PlaybackStatus::Stopped;
        // The current session now belongs to another application, so resume plays nothing and the
        // status stays Paused from the earlier pause.
        QTest::newRow("another application's session meanwhile: left alone")
            << nothing << Script([](World &w) { w.app_id = L"Other.exe"; }) << 1 << 0
            << PlaybackStatus::Paused;
        // The pause call is counted but refused, so the status stays Playing and resume has
        // nothing to undo.
        QTest::newRow("the application refuses to pause: nothing to resume")
            << Script([](World &w) { w.pause_accepted = false; }) << nothing << 1 << 0
            << PlaybackStatus::Playing;
        QTest::newRow("pause times out: nothing to resume")
            << Script([](World &w) { w.pause_status = AsyncStatus::Started; }) << nothing << 1 << 0
            << PlaybackStatus::Playing;
        // Without a session, or without playback info, no pause is attempted and nothing is
        // played.
        QTest::newRow("no session") << Script([](World &w) { w.has_session = false; }) << nothing << 0 << 0
                                    << PlaybackStatus::Playing;
        QTest::newRow("no playback info") << Script([](World &w) { w.has_playback_info = false; }) << nothing
                                          << 0 << 0 << PlaybackStatus::Playing;
    }

    void pause_and_resume()
    {
        QFETCH(Script, before);
        QFETCH(Script, during);
        QFETCH(int, pauses);
        QFETCH(int, plays);
        QFETCH(PlaybackStatus, after);
        World &w = fake_winrt::world();
        w = World{};
        before(w);
        // settled counts completions: pause() and resume() each end with one call of the callback.
        // The shared_ptr keeps the counter alive for the callback's copy, and atomic lets it be
        // bumped off the test thread.
        auto settled = std::make_shared<std::atomic<int>>(0);
        const std::shared_ptr<MediaPause> media = make_platform_media_pause([settled] { ++*settled; });
        media->pause();
        // Wait for the pause to finish before running during, so the change lands between pause
        // and resume and not before the pause reads the state.
        QTRY_COMPARE(settled->load(), 1);
        during(w);
        media->resume();
        QTRY_COMPARE(settled->load(), 2);
        QCOMPARE(w.pauses, pauses);
        QCOMPARE(w.plays, plays);
        QVERIFY(w.playback_status == after);
        QVERIFY(w.longest_wait_ms <= 2000);
        QCOMPARE(w.apartments_left, w.apartments_entered);
    }

    void apartment_kept_for_the_process()
    {
        // Whatever the back-ends did before, and however many are made and
        // used: one usage of the apartment, taken once, never given back.
        for (int i = 0; i < 3; ++i) {
            fake_winrt::world() = World{};
            make_platform_media_session()->query();
            make_platform_media_pause();
        }
        // Three World resets leave this count at 1, so it is kept outside World and stays with the
        // process.
        QCOMPARE(fake_winrt::mta_usages(), 1);
    }
};

LUMAROO_TEST_MAIN(TestMediaSessionWinRt)
#include "test_media_session_winrt.moc"
