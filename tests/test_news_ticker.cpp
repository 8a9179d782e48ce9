/*
 * Drives DashboardApp's news ticker through its labels and its shared news_data. The rotation
 * tests store NewsList values directly and call rotate_news by hand. The fetch tests serve feeds
 * from a LocalHttpsServer that uses certificates from a TestPki made once in initTestCase, and
 * backends_for points the app at one URL with a client that trusts only that CA. A successful
 * fetch stores a list equal to headlines_from_feed of the served bytes, and a failed one leaves
 * the stored list untouched. cleanup destroys app_ before server_ after every test.
 */
#include "app/dashboard_app.h"
#include "widgets/fitted_label.h"
#include "widgets/glyph_cache_label.h"
#include "news/feed_reader.h"
#include "news/headlines.h"
#include "platform/https_client.h"
#include "support/appearance_modes.h"
#include "support/local_https_server.h"
#include "support/offline_backends.h"
#include "support/test_data.h"
#include "support/test_main.h"
#include "support/test_pki.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTcpServer>
#include <QTest>

namespace {

QByteArray fixture(const char *name)
{
    return test_data(QStringLiteral("rss/") + QLatin1String(name));
}

// Entries are numbered from 1, so rotation rows can name expected titles and get each summary by
// swapping "title" for "summary".
NewsList numbered_list(int count)
{
    NewsList list;
    for (int i = 1; i <= count; ++i)
        list.emplace_back(QStringLiteral("title %1").arg(i), QStringLiteral("summary %1").arg(i));
    return list;
}

// One hour in milliseconds, longer than any test, so a timer set to it never fires while a test
// runs.
constexpr int k_never = 3'600'000;

// A port on this machine where nothing listens.
quint16 closed_port()
{
    // The port is taken from the system and the listening socket is closed when `server` goes out
    // of scope, so the returned port has nothing listening on it.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

// Each value selects one server setup in failing_fetch_keeps_list.
enum class Failure {
    RedirectToHttp,
    RefusedConnection,
    UntrustedCertificate,
    MissingDescriptions,
    NotAFeed,
    EmptyChannel,
    NotFound,
    CloseWithoutReply,
    Timeout,
    ManyAttributes,
    DeepNesting,
};

}  // namespace

Q_DECLARE_METATYPE(Failure)

class TestNewsTicker : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void rotation_data();
    void rotation();
    void rotation_rearms();
    void long_texts_stay_in_the_panel();
    void good_feed_replaces_list_data();
    void good_feed_replaces_list();
    void huge_feed_keeps_its_first_headlines();
    void failing_fetch_keeps_list_data();
    void failing_fetch_keeps_list();

private:
    // The client trusts only the test CA. Fetches repeat every 200 ms so that retries come
    // quickly, and rotation never fires by itself, so the labels change only through explicit
    // rotate_news calls.
    Backends backends_for(const QUrl &feed) const
    {
        Backends b = offline_backends();
        b.rss_url = feed.toString();
        b.https = std::make_shared<const HttpsClient>(QList<QSslCertificate>{pki_->ca_certificate()});
        b.periods.news_ms = 200;
        b.periods.rotation_ms = k_never;
        return b;
    }

    std::unique_ptr<TestPki> pki_;
    std::unique_ptr<LocalHttpsServer> server_;
    std::unique_ptr<DashboardApp> app_;
};

void TestNewsTicker::initTestCase()
{
    pki_ = std::make_unique<TestPki>();
    QVERIFY2(pki_->ok(), qPrintable(pki_->error()));
}

void TestNewsTicker::cleanup()
{
    app_.reset();
    // Closing the server's connections ends at once a fetch that still waits.
    server_.reset();
}

void TestNewsTicker::rotation_data()
{
    // shown lists the title after each rotate_news call, and end_index is current_news_index after
    // the last call.
    QTest::addColumn<int>("first_length");  // a list that was shown before, or 0
    QTest::addColumn<int>("start_index");
    QTest::addColumn<int>("length");
    QTest::addColumn<QStringList>("shown");  // titles after each rotation
    QTest::addColumn<int>("end_index");

    // The index names the next entry to show: after title 1, 2, 3 and title 1 again it is left at
    // 1.
    QTest::newRow("three entries cycle")
        << 0 << 0 << 3 << QStringList{"title 1", "title 2", "title 3", "title 1"} << 1;
    QTest::newRow("one entry repeats") << 0 << 0 << 1 << QStringList{"title 1", "title 1", "title 1"} << 0;
    // The index wraps modulo the length: 7 mod 5 is 2, so title 3 comes first, then 4, 5 and 1,
    // which leaves the index at 1.
    QTest::newRow("index 7 when a list of five arrives")
        << 0 << 7 << 5 << QStringList{"title 3", "title 4", "title 5", "title 1"} << 1;
    // The first list of four is shown once and the index is then forced to 2. The new list of four
    // does not reset it: title 3 and title 4 are shown, and the index wraps to 0.
    QTest::newRow("index kept when a new list arrives")
        << 4 << 2 << 4 << QStringList{"title 3", "title 4"} << 0;
    // With no entries the title shows the "News Loading..." placeholder, the summary is empty and
    // the index stays at 5.
    QTest::newRow("empty list changes nothing")
        << 0 << 5 << 0 << QStringList{"News Loading...", "News Loading..."} << 5;
}

void TestNewsTicker::rotation()
{
    QFETCH(int, first_length);
    QFETCH(int, start_index);
    QFETCH(int, length);
    QFETCH(QStringList, shown);

    Backends backends = offline_backends();
    backends.periods.rotation_ms = k_never;
    backends.periods.news_ms = k_never;
    app_ = std::make_unique<DashboardApp>(backends);
    // A list stored and shown before the forced index checks that a later store does not reset the
    // position.
    if (first_length > 0) {
        app_->news_data->store(numbered_list(first_length));
        app_->rotate_news();
    }
    app_->current_news_index = start_index;
    app_->news_data->store(numbered_list(length));

    for (const QString &title : shown) {
        app_->rotate_news();
        QCOMPARE(app_->news_title_label->text(), title);
        QCOMPARE(app_->news_summary_label->text(),
                 length > 0 ? QString(title).replace(QLatin1String("title"), QLatin1String("summary"))
                            : QString());
    }
    QTEST(app_->current_news_index, "end_index");
}

// At 20 ms per rotation, seeing four titles in a row shows that the timer fires again after each
// rotation, not just once.
void TestNewsTicker::rotation_rearms()
{
    Backends backends = offline_backends();
    backends.periods.rotation_ms = 20;
    app_ = std::make_unique<DashboardApp>(backends);
    app_->news_data->store(numbered_list(3));
    for (const char *title : {"title 1", "title 2", "title 3", "title 1"})
        QTRY_COMPARE(app_->news_title_label->text(), QLatin1String(title));
}

// Three hundred copies of one character overflow both labels: the title must wrap to two lines and
// the summary to three, each ending with an ellipsis.
void TestNewsTicker::long_texts_stay_in_the_panel()
{
    Backends backends = offline_backends();
    backends.periods.rotation_ms = k_never;
    app_ = std::make_unique<DashboardApp>(backends);
    app_->show();
    QVERIFY(QTest::qWaitForWindowExposed(app_.get()));
    // The clock height is taken before the long text arrives so that it can be compared after the
    // relayout.
    const int clock_height = app_->time_label->height();

    app_->news_data->store({{QString(300, QChar(u'報')), QString(300, QChar(u'道'))}});
    app_->rotate_news();
    QCOMPARE(app_->news_title_label->text().count(u'\n'), 1);
    QCOMPARE(app_->news_summary_label->text().count(u'\n'), 2);
    QVERIFY(app_->news_title_label->text().endsWith(u'…'));
    QVERIFY(app_->news_summary_label->text().endsWith(u'…'));
    QTest::qWait(0);  // the layout runs on the next turn of the event loop
    // Runs the pending layout pass now, so the geometry read below reflects the new text.
    app_->layout()->activate();

    const QRect frame = app_->news_frame->geometry();
    QVERIFY2(QRect(0, 0, 1280, 720).contains(frame), "news panel left the window");
    for (const QLabel *label : {app_->news_title_label, app_->news_summary_label}) {
        const QRect inside = QRect(label->mapTo(app_->news_frame, QPoint(0, 0)), label->size());
        QVERIFY2(app_->news_frame->rect().contains(inside), qPrintable(label->objectName()));
        // A label sized to its own size hint was not squeezed by the layout, so its text is not
        // clipped.
        QCOMPARE(label->sizeHint(), label->size());
    }
    // The clock gives up some height to the panel, never most of it.
    QVERIFY2(app_->time_label->height() >= clock_height * 3 / 4,
             qPrintable(QStringLiteral("%1 -> %2").arg(clock_height).arg(app_->time_label->height())));
    QVERIFY(app_->time_label->height() >= app_->time_label->fontMetrics().height());
}

void TestNewsTicker::good_feed_replaces_list_data()
{
    QTest::addColumn<int>("redirects");
    QTest::newRow("direct") << 0;
    QTest::newRow("through an HTTPS redirect") << 1;
    QTest::newRow("through three HTTPS redirects") << 3;
}

void TestNewsTicker::good_feed_replaces_list()
{
    // Each hop redirects with status 301 to the previous first path: with three redirects, /hop2
    // leads to /hop1, then /hop0, then the feed.
    QFETCH(int, redirects);
    server_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(server_->listening());
    const QString feed_path = QStringLiteral("/n-data/conf/na/rss/cat0.xml");
    server_->set_body(feed_path, fixture("nhk-cat0.xml"));
    QString first_path = feed_path;
    for (int i = 0; i < redirects; ++i) {
        const QString from = QStringLiteral("/hop%1").arg(i);
        server_->set_redirect(from, server_->url(first_path).toEncoded(), 301);
        first_path = from;
    }

    app_ = std::make_unique<DashboardApp>(backends_for(server_->url(first_path)));
    // The expected list comes from the same function on the same bytes, so the comparison holds
    // only if the app stores exactly what headlines_from_feed yields.
    const NewsList expected = *headlines_from_feed(fixture("nhk-cat0.xml"));
    QTRY_VERIFY(*app_->news_data->load() == expected);
    // The chain goes on after a success too.
    QTRY_VERIFY(server_->request_count(feed_path) >= 2);
    QVERIFY(*app_->news_data->load() == expected);
}

void TestNewsTicker::huge_feed_keeps_its_first_headlines()
{
    server_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(server_->listening());
    const QString path = QStringLiteral("/rss/news/cat0.xml");
    QByteArray items;
    for (int i = 0; i < 100'000; ++i)
        items += "<item><title>" + QByteArray::number(i) + "</title><description>d</description></item>\n";
    // 100,000 items give a body of several megabytes, which is why the wait below allows 20
    // seconds.
    server_->set_body(path, "<rss version=\"2.0\"><channel>" + items + "</channel></rss>");

    app_ = std::make_unique<DashboardApp>(backends_for(server_->url(path)));
    QTRY_VERIFY_WITH_TIMEOUT(!app_->news_data->load()->empty(), 20'000);
    const std::shared_ptr<const NewsList> list = app_->news_data->load();
    QCOMPARE(list->size(), k_max_feed_items);
    QCOMPARE(list->front().title, QStringLiteral("0"));
    QCOMPARE(list->back().title, QString::number(k_max_feed_items - 1));
}

void TestNewsTicker::failing_fetch_keeps_list_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::newRow("redirect to plain http") << Failure::RedirectToHttp;
    QTest::newRow("refused connection") << Failure::RefusedConnection;
    QTest::newRow("untrusted certificate") << Failure::UntrustedCertificate;
    QTest::newRow("items without descriptions") << Failure::MissingDescriptions;
    QTest::newRow("HTML page instead of a feed") << Failure::NotAFeed;
    QTest::newRow("empty channel") << Failure::EmptyChannel;
    QTest::newRow("feed served with 404") << Failure::NotFound;
    QTest::newRow("connection closed without reply") << Failure::CloseWithoutReply;
    QTest::newRow("600k attributes on the channel") << Failure::ManyAttributes;
    QTest::newRow("7.5 MB of nested elements") << Failure::DeepNesting;
    // Waits out the whole 15 s fetch timeout.
    QTest::newRow("timeout") << Failure::Timeout;
}

void TestNewsTicker::failing_fetch_keeps_list()
{
    QFETCH(Failure, failure);
    server_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(server_->listening());
    std::unique_ptr<LocalHttpsServer> untrusted;
    const QString path = QStringLiteral("/rss/news/cat0.xml");

    // Failures past the first hop are reached through a redirect, so that the
    // request count on `path` shows every attempt.
    switch (failure) {
    // The redirect target holds a good feed, so the move from HTTPS to plain HTTP is the only
    // thing that can make this fetch fail.
    case Failure::RedirectToHttp:
        server_->set_redirect(path, "http://127.0.0.1:" + QByteArray::number(server_->port()) + "/plain");
        server_->set_body(QStringLiteral("/plain"), fixture("nhk-cat0.xml"));
        break;
    case Failure::RefusedConnection:
        server_->set_redirect(path, "https://127.0.0.1:" + QByteArray::number(closed_port()) + "/feed");
        break;
    case Failure::UntrustedCertificate:
        // The second server serves a good feed with set_untrusted(true), so the certificate alone
        // causes the failure.
        untrusted = std::make_unique<LocalHttpsServer>(*pki_);
        untrusted->set_untrusted(true);
        untrusted->set_body(QStringLiteral("/feed"), fixture("nhk-cat0.xml"));
        server_->set_redirect(path, untrusted->url(QStringLiteral("/feed")).toEncoded());
        break;
    case Failure::MissingDescriptions:
        server_->set_body(path, fixture("missing-description.xml"));
        break;
    case Failure::NotAFeed:
        server_->set_body(path, fixture("html-page.html"));
        break;
    case Failure::EmptyChannel:
        server_->set_body(path, fixture("empty-channel.xml"));
        break;
    case Failure::NotFound:
        // The body is a good feed, so the 404 status alone must fail the fetch.
        server_->set_body(path, fixture("nhk-cat0.xml"), 404);
        break;
    case Failure::CloseWithoutReply: {
        LocalHttpsServer::Reply reply;
        reply.close_without_reply = true;
        server_->set_reply(path, reply);
        break;
    }
    case Failure::ManyAttributes: {
        QByteArray attributes;
        for (int i = 0; i < 600'000; ++i)
            attributes += " a" + QByteArray::number(i) + "=\"\"";
        QByteArray feed = fixture("nhk-cat0.xml");
        server_->set_body(path, feed.replace("<channel>", "<channel" + attributes + ">"));
        break;
    }
    case Failure::DeepNesting: {
        QByteArray feed = fixture("nhk-cat0.xml");
        server_->set_body(path,
                          feed.replace("</channel>", QByteArray("<a>").repeated(2'500'000) + "</channel>"));
        break;
    }
    case Failure::Timeout: {
        LocalHttpsServer::Reply reply;
        reply.body = fixture("nhk-cat0.xml");
        // 20 s is longer than the 15 s fetch timeout, so the reply never arrives in time.
        reply.delay_ms = 20'000;
        server_->set_reply(path, reply);
        break;
    }
    }

    app_ = std::make_unique<DashboardApp>(backends_for(server_->url(path)));
    // Failed fetches never store, so a list put in now is what a failure must keep.
    app_->news_data->store({{QStringLiteral("old title"), QStringLiteral("old summary")}});
    const std::shared_ptr<const NewsList> old = app_->news_data->load();

    // Two requests: the chain re-armed after a failed fetch.
    QTRY_VERIFY_WITH_TIMEOUT(server_->request_count(path) >= 2, 25'000);
    // QCOMPARE on shared_ptr compares pointers, so the same stored list must still be there, not
    // just an equal copy.
    QCOMPARE(app_->news_data->load(), old);
    if (failure == Failure::Timeout)
        return;  // the next attempt waits out the timeout again

    // And it keeps going: once the feed is good again the list is replaced.
    server_->set_body(path, fixture("nhk-cat0.xml"));
    const NewsList expected = *headlines_from_feed(fixture("nhk-cat0.xml"));
    QTRY_VERIFY_WITH_TIMEOUT(*app_->news_data->load() == expected, 20'000);
}

LUMAROO_TEST_MAIN(TestNewsTicker)
#include "test_news_ticker.moc"
