/*
 * Runs HttpsClient against a local HTTPS server whose certificate comes from a test certificate
 * authority. initTestCase builds the authority, starts the server and makes one client that trusts
 * only that authority. Each slot registers replies for its paths with set_reply, set_body or
 * set_redirect, fetches them, and compares the reply's error, status and body, and sometimes the
 * server's request counts. Every slot shares one server and one client, so paths are set again
 * before each fetch and request counts are taken as differences from a starting value. The last
 * two slots copy the client into detached threads.
 */
#include "platform/https_client.h"
#include "support/local_https_server.h"
#include "support/test_main.h"
#include "support/test_pki.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QtTest>

#include <future>
#include <memory>
#include <thread>

using Error = HttpsReply::Error;
using Framing = LocalHttpsServer::Framing;
// This lets Framing serve as a QTest column type.
Q_DECLARE_METATYPE(LocalHttpsServer::Framing)

class TestHttpsClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bodies_data();
    void bodies();
    void streamed_bodies_data();
    void streamed_bodies();
    void redirects_data();
    void redirects();
    void plain_http_refused();
    void untrusted_certificate_fails();
    void only_the_given_ca_is_trusted();
    void closed_port_fails_fast();
    void slow_server_times_out();
    void timeout_covers_redirects();
    void close_without_reply();
    void user_agent_sent_data();
    void user_agent_sent();
    void from_a_detached_thread_that_ends();
    void from_four_threads_at_once();

private:
    // The defaults are a 1 MiB cap and a 10 s timeout. Note that client_->get takes the timeout
    // before the cap.
    HttpsReply get(const QString &path, qint64 max_body = 1 << 20, int timeout_ms = 10000) const
    {
        return client_->get(server_->url(path), timeout_ms, max_body);
    }

    // The server is built from *pki_, and members are destroyed in reverse declaration order, so
    // pki_ outlives server_ and client_.
    std::unique_ptr<TestPki> pki_;
    std::unique_ptr<LocalHttpsServer> server_;
    std::unique_ptr<HttpsClient> client_;
};

// Helper for readable failure messages.
static int code(Error e)
{
    // Comparing integers makes a failed QCOMPARE print both error values.
    return static_cast<int>(e);
}

void TestHttpsClient::initTestCase()
{
    pki_ = std::make_unique<TestPki>();
    QVERIFY2(pki_->ok(), qPrintable(pki_->error()));
    server_ = std::make_unique<LocalHttpsServer>(*pki_);
    QVERIFY(server_->listening());
    // Only the test authority is passed, so the server's certificate verifies only through it.
    client_ = std::make_unique<HttpsClient>(QList<QSslCertificate>{pki_->ca_certificate()});
}

void TestHttpsClient::bodies_data()
{
    // The server sends chunk repeat times with the given framing, and -1 means without end. A
    // failing row expects an empty body.
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<qint64>("repeat");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<QByteArray>("content_encoding");
    QTest::addColumn<qint64>("max_body");
    QTest::addColumn<int>("error");
    QTest::addColumn<qint64>("body_size");

    const QByteArray k = QByteArray(1000, 'a');
    const QByteArray big = QByteArray(64 * 1024, 'b');
    // Deflate of 1 MiB of zeros is about a kilobyte: the cap must count what it expands to.
    const QByteArray deflated = qCompress(QByteArray(1 << 20, '\0')).mid(4);  // drop Qt's length prefix
    const auto none = code(Error::None);
    const auto too_large = code(Error::TooLarge);
    const QByteArray plain;

    QTest::newRow("200 with body") << 200 << QByteArray("hello") << 1LL << Framing::ContentLength << plain
                                   << 1024LL << none << 5LL;
    QTest::newRow("404 keeps body and status")
        << 404 << QByteArray("{\"x\":1}") << 1LL << Framing::ContentLength << plain << 1024LL << none << 7LL;
    QTest::newRow("503 keeps body and status")
        << 503 << QByteArray("busy") << 1LL << Framing::ContentLength << plain << 1024LL << none << 4LL;
    QTest::newRow("empty body") << 200 << QByteArray() << 1LL << Framing::ContentLength << plain << 1024LL
                                << none << 0LL;
    // The cap is inclusive: 3 × 1000 = 3000 bytes pass with a cap of 3000 and fail with 2999.
    QTest::newRow("length exactly the cap")
        << 200 << k << 3LL << Framing::ContentLength << plain << 3000LL << none << 3000LL;
    QTest::newRow("length one over the cap")
        << 200 << k << 3LL << Framing::ContentLength << plain << 2999LL << too_large << 0LL;
    // 64 KiB × 16384 declares a gigabyte, and the cap of 100000 must stop it with TooLarge.
    QTest::newRow("length of a gigabyte")
        << 200 << big << 16384LL << Framing::ContentLength << plain << 100000LL << too_large << 0LL;
    QTest::newRow("chunked exactly the cap")
        << 200 << k << 3LL << Framing::Chunked << plain << 3000LL << none << 3000LL;
    QTest::newRow("chunked one over the cap")
        << 200 << k << 3LL << Framing::Chunked << plain << 2999LL << too_large << 0LL;
    // An endless body can only end by the client stopping at the cap.
    QTest::newRow("chunked endless") << 200 << big << -1LL << Framing::Chunked << plain << 1000000LL
                                     << too_large << 0LL;
    QTest::newRow("no length exactly the cap")
        << 200 << k << 3LL << Framing::UntilClose << plain << 3000LL << none << 3000LL;
    QTest::newRow("no length one over the cap")
        << 200 << k << 3LL << Framing::UntilClose << plain << 2999LL << too_large << 0LL;
    QTest::newRow("no length endless")
        << 200 << big << -1LL << Framing::UntilClose << plain << 1000000LL << too_large << 0LL;
    // With a 2 MiB cap, the deflated megabyte of zeros comes back decoded at exactly 1 << 20
    // bytes.
    QTest::newRow("deflate within the cap") << 200 << deflated << 1LL << Framing::ContentLength
                                            << QByteArray("deflate") << (2LL << 20) << none << (1LL << 20);
    QTest::newRow("corrupt deflate") << 200 << QByteArray("not deflate at all") << 1LL
                                     << Framing::ContentLength << QByteArray("deflate") << 1024LL
                                     << code(Error::Other) << 0LL;
    // The same compressed bytes fail under a cap of 100000, so the cap counts decoded size, not
    // bytes on the wire.
    QTest::newRow("deflate expanding over the cap") << 200 << deflated << 1LL << Framing::ContentLength
                                                    << QByteArray("deflate") << 100000LL << too_large << 0LL;
}

void TestHttpsClient::bodies()
{
    QFETCH(int, status);
    QFETCH(QByteArray, chunk);
    QFETCH(qint64, repeat);
    QFETCH(Framing, framing);
    QFETCH(QByteArray, content_encoding);
    QFETCH(qint64, max_body);
    QFETCH(int, error);
    QFETCH(qint64, body_size);

    LocalHttpsServer::Reply r;
    r.status = status;
    r.body = chunk;
    r.repeat = repeat;
    r.framing = framing;
    if (!content_encoding.isEmpty())
        r.headers = {{"Content-Encoding", content_encoding}};
    // Registering the path again replaces the previous row's reply.
    server_->set_reply("/body", r);

    const HttpsReply reply = get("/body", max_body);
    QCOMPARE(code(reply.error), error);
    QCOMPARE(reply.body.size(), body_size);
    // Status and contents are checked only on success. Deflate rows skip the content check because
    // the body is the decoded data, not chunk.
    if (reply.ok()) {
        QCOMPARE(reply.status, status);
        if (content_encoding.isEmpty())
            QCOMPARE(reply.body, chunk.repeated(repeat));
    }
}

// The sink returns false once it wants no more. The client must then end without an error, and the
// cap still applies to what the sink is given.
void TestHttpsClient::streamed_bodies_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<qint64>("repeat");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<qint64>("max_body");
    QTest::addColumn<qint64>("wanted");  // the sink wants no more once it has this much; -1: all
    QTest::addColumn<int>("error");

    const QByteArray k = QByteArray(1000, 'a');
    const QByteArray big = QByteArray(64 * 1024, 'b');
    const auto none = code(Error::None);
    QTest::newRow("all of it, wanted") << k << 3LL << Framing::ContentLength << 3000LL << -1LL << none;
    QTest::newRow("endless, cut off once the sink has enough")
        << big << -1LL << Framing::Chunked << 1000000LL << 100000LL << none;
    QTest::newRow("a gigabyte said, read only as far as wanted")
        << big << 16384LL << Framing::ContentLength << 100000LL << 50000LL << none;
    QTest::newRow("no length, cut off once the sink has enough")
        << big << -1LL << Framing::UntilClose << 1000000LL << 100000LL << none;
    QTest::newRow("over the cap before the sink has enough")
        << big << -1LL << Framing::Chunked << 100000LL << -1LL << code(Error::TooLarge);
}

void TestHttpsClient::streamed_bodies()
{
    QFETCH(QByteArray, chunk);
    QFETCH(qint64, repeat);
    QFETCH(Framing, framing);
    QFETCH(qint64, max_body);
    QFETCH(qint64, wanted);
    QFETCH(int, error);

    LocalHttpsServer::Reply r;
    r.body = chunk;
    r.repeat = repeat;
    r.framing = framing;
    server_->set_reply("/streamed", r);

    QByteArray taken;
    const HttpsReply reply =
        client_->get_streamed(server_->url("/streamed"), 10000, max_body, [&](QByteArrayView piece) {
            taken += piece;
            return wanted < 0 || taken.size() < wanted;
        });
    QCOMPARE(code(reply.error), error);
    // A streamed body goes only to the sink, so the reply's own body stays empty.
    QVERIFY(reply.body.isEmpty());
    QVERIFY(taken.size() <= max_body);
    // taken must be an exact prefix of the repeated chunk: whole copies plus part of one. For
    // example, 100000 bytes of a 65536-byte chunk is one copy plus 34464 bytes.
    QCOMPARE(taken, chunk.repeated(taken.size() / chunk.size()) + chunk.first(taken.size() % chunk.size()));
    if (reply.ok()) {
        QCOMPARE(reply.status, 200);
        if (wanted < 0) {
            QCOMPARE(taken.size(), chunk.size() * repeat);
        } else {
            // Handed over as it arrives: at most Qt's read-ahead past what was wanted.
            QVERIFY2(taken.size() >= wanted && taken.size() < wanted + 64 * 1024,
                     qPrintable(QString::number(taken.size())));
        }
    }
}

// final_requests counts only the hits on /final during the fetch, so failing redirects must not
// reach it.
void TestHttpsClient::redirects_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("max_redirects");
    QTest::addColumn<int>("error");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("final_requests");  // how many requests reached /final

    const auto none = code(Error::None);
    const QByteArray arrived = "arrived";
    const QByteArray no_body;

    QTest::newRow("302 to https") << "/to-final" << 5 << none << 200 << arrived << 1;
    QTest::newRow("301 relative location") << "/relative" << 5 << none << 200 << arrived << 1;
    // 303 to 307 to 308 to /final is three redirects, within the limit of five.
    QTest::newRow("303, 307 and 308") << "/r303" << 5 << none << 200 << arrived << 1;
    QTest::newRow("chain of five within the limit") << "/chain5" << 5 << none << 200 << arrived << 1;
    // /chain5 needs five redirects to reach /final, so a limit of four fails before /final is
    // requested.
    QTest::newRow("chain of five over a limit of four")
        << "/chain5" << 4 << code(Error::TooManyRedirects) << 0 << no_body << 0;
    // A limit of zero refuses even a single redirect.
    QTest::newRow("no redirect allowed")
        << "/to-final" << 0 << code(Error::TooManyRedirects) << 0 << no_body << 0;
    // A redirect from https down to http is refused, like one to ftp.
    QTest::newRow("to http") << "/to-http" << 5 << code(Error::BadRedirect) << 0 << no_body << 0;
    QTest::newRow("to ftp") << "/to-ftp" << 5 << code(Error::BadRedirect) << 0 << no_body << 0;
    QTest::newRow("without location") << "/no-location" << 5 << code(Error::BadRedirect) << 0 << no_body << 0;
    QTest::newRow("unparsable location")
        << "/bad-location" << 5 << code(Error::BadRedirect) << 0 << no_body << 0;
    // Both are far over the cap and the read-ahead; neither counts, neither may stall the redirect.
    QTest::newRow("redirect with a long body") << "/long-redirect" << 5 << none << 200 << arrived << 1;
    QTest::newRow("redirect with a long chunked body")
        << "/long-chunked-redirect" << 5 << none << 200 << arrived << 1;
    // /missing is not /final, so final_requests is 0 even though the fetch succeeds.
    QTest::newRow("to a 404 keeps its body and status")
        << "/to-missing" << 5 << none << 404 << QByteArray("gone") << 0;
    QTest::newRow("to a body over the cap") << "/to-large" << 5 << code(Error::TooLarge) << 0 << no_body << 0;
    QTest::newRow("to an endless body") << "/to-endless" << 5 << code(Error::TooLarge) << 0 << no_body << 0;
}

void TestHttpsClient::redirects()
{
    QFETCH(QString, path);
    QFETCH(int, max_redirects);
    QFETCH(int, error);
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(int, final_requests);

    // final_url is absolute, and http_url is the same address with its scheme downgraded.
    const QByteArray final_url = server_->url("/final").toEncoded();
    QByteArray http_url = final_url;
    http_url.replace("https://", "http://");
    server_->set_body("/final", "arrived");
    server_->set_redirect("/to-final", final_url);
    // The relative location resolves against /relative to /final.
    server_->set_redirect("/relative", "final", 301);
    server_->set_redirect("/r303", "/r307", 303);
    server_->set_redirect("/r307", "/r308", 307);
    server_->set_redirect("/r308", final_url, 308);
    // This builds /chain5 → /chain4 → /chain3 → /chain2 → /chain1, and /chain1 then points to
    // /final.
    for (int i = 5; i > 1; --i)
        server_->set_redirect(QStringLiteral("/chain%1").arg(i), "/chain" + QByteArray::number(i - 1));
    server_->set_redirect("/chain1", final_url);
    server_->set_redirect("/to-http", http_url);
    server_->set_redirect("/to-ftp", "ftp://127.0.0.1/final");
    server_->set_redirect("/no-location", "");
    // The unclosed bracket of the IPv6 host makes this location unparsable.
    server_->set_redirect("/bad-location", "https://[::1/final");

    LocalHttpsServer::Reply long_redirect;
    long_redirect.status = 302;
    long_redirect.headers = {{"Location", "/final"}};
    long_redirect.body = QByteArray(64 * 1024, 'r');
    long_redirect.repeat = 16;
    server_->set_reply("/long-redirect", long_redirect);
    long_redirect.framing = Framing::Chunked;
    server_->set_reply("/long-chunked-redirect", long_redirect);

    server_->set_body("/missing", "gone", 404);
    server_->set_redirect("/to-missing", "/missing");
    server_->set_body("/large", QByteArray(2000, 'l'));
    server_->set_redirect("/to-large", "/large");
    LocalHttpsServer::Reply endless;
    endless.body = QByteArray(64 * 1024, 'e');
    endless.repeat = -1;
    endless.framing = Framing::Chunked;
    server_->set_reply("/endless", endless);
    server_->set_redirect("/to-endless", "/endless");

    // The server is shared, so /final's count is read as a difference from here.
    const int before = server_->request_count("/final");
    // Every row uses a 1024-byte cap, which is what makes /large and the long redirect bodies too
    // big.
    const HttpsReply reply = client_->get(server_->url(path), 10000, 1024, max_redirects);
    QCOMPARE(code(reply.error), error);
    QCOMPARE(server_->request_count("/final") - before, final_requests);
    QCOMPARE(reply.body, body);
    if (reply.ok())
        QCOMPARE(reply.status, status);
}

void TestHttpsClient::plain_http_refused()
{
    // An unchanged total shows that no request reached the server.
    const int before = server_->total_requests();
    QUrl url = server_->url("/final");
    url.setScheme("http");
    const HttpsReply reply = client_->get(url, 5000, 1024);
    QVERIFY(!reply.ok());
    QCOMPARE(code(reply.error), code(Error::Other));
    QCOMPARE(server_->total_requests(), before);
}

void TestHttpsClient::untrusted_certificate_fails()
{
    server_->set_body("/final", "arrived");
    // The flag is cleared right after the fetch, before any check can return early, so later slots
    // get the trusted certificate again.
    server_->set_untrusted(true);
    const HttpsReply reply = get("/final");
    server_->set_untrusted(false);
    QCOMPARE(code(reply.error), code(Error::Tls));
    QVERIFY(reply.body.isEmpty());
}

void TestHttpsClient::only_the_given_ca_is_trusted()
{
    server_->set_body("/final", "arrived");
    // A default-constructed client lacks the test authority and must reject the server.
    const HttpsReply reply = HttpsClient().get(server_->url("/final"), 10000, 1024);
    QCOMPARE(code(reply.error), code(Error::Tls));
}

void TestHttpsClient::closed_port_fails_fast()
{
    // The listener closes when the block ends, leaving a port with nothing behind it.
    quint16 port = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        port = probe.serverPort();
    }
    QElapsedTimer clock;
    clock.start();
    const HttpsReply reply =
        client_->get(QUrl(QStringLiteral("https://127.0.0.1:%1/x").arg(port)), 20000, 1024);
    QCOMPARE(code(reply.error), code(Error::Connect));
    // A refused connection must show within half of the 20 s timeout.
    QVERIFY2(clock.elapsed() < 10000, "a refused connection must not wait for the timeout");
}

void TestHttpsClient::slow_server_times_out()
{
    LocalHttpsServer::Reply r;
    r.body = "late";
    // The reply waits 5000 ms, and the request allows 600 ms, so the elapsed check gives three
    // times the timeout as slack.
    r.delay_ms = 5000;
    server_->set_reply("/slow", r);
    QElapsedTimer clock;
    clock.start();
    const HttpsReply reply = get("/slow", 1024, 600);
    QCOMPARE(code(reply.error), code(Error::Timeout));
    QVERIFY2(clock.elapsed() < 1800, qPrintable(QString::number(clock.elapsed())));
}

void TestHttpsClient::timeout_covers_redirects()
{
    LocalHttpsServer::Reply r;
    r.body = "late";
    r.delay_ms = 5000;
    server_->set_reply("/slow", r);
    server_->set_redirect("/to-slow", "/slow");
    QElapsedTimer clock;
    clock.start();
    // The 600 ms budget covers the redirect and the slow target together, not each hop.
    const HttpsReply reply = get("/to-slow", 1024, 600);
    QCOMPARE(code(reply.error), code(Error::Timeout));
    QVERIFY2(clock.elapsed() < 1800, qPrintable(QString::number(clock.elapsed())));
}

void TestHttpsClient::close_without_reply()
{
    LocalHttpsServer::Reply r;
    r.close_without_reply = true;
    server_->set_reply("/hangup", r);
    const int before = server_->request_count("/hangup");
    const HttpsReply reply = get("/hangup");
    QCOMPARE(code(reply.error), code(Error::Connect));
    // Qt sends an idempotent GET once more when the first connection closed without a word.
    QVERIFY(server_->request_count("/hangup") > before);
}

void TestHttpsClient::user_agent_sent_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("direct") << "/ua";
    QTest::newRow("after a redirect") << "/to-ua";
}

void TestHttpsClient::user_agent_sent()
{
    QFETCH(QString, path);
    server_->set_body("/ua", "ok");
    server_->set_redirect("/to-ua", "/ua");
    QVERIFY(get(path).ok());
    // last_request_headers holds the most recent request, so the redirect row checks the follow-up
    // request. The header name is looked up in lower case.
    QCOMPARE(server_->last_request_headers().value("user-agent"), QByteArray("Lumaroo/" LUMAROO_VERSION));
}

void TestHttpsClient::from_a_detached_thread_that_ends()
{
    server_->set_body("/worker", "from a worker");
    auto result = std::make_shared<std::promise<HttpsReply>>();
    std::future<HttpsReply> done = result->get_future();
    // The lambda owns a copy of the client. Detaching lets the thread end on its own after the
    // fetch. The shared promise lives until both sides are done with it.
    std::thread([client = *client_, url = server_->url("/worker"), result] {
        result->set_value(client.get(url, 10000, 1024));
    }).detach();
    // A wait of 20 s keeps a stuck thread from hanging the test run.
    QCOMPARE(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    const HttpsReply reply = done.get();
    QVERIFY(reply.ok());
    QCOMPARE(reply.body, QByteArray("from a worker"));
}

void TestHttpsClient::from_four_threads_at_once()
{
    // Each answer waits a little so that the four exchanges overlap.
    LocalHttpsServer::Reply r;
    r.body = "shared";
    r.delay_ms = 300;
    server_->set_reply("/together", r);
    const int before = server_->request_count("/together");
    std::vector<std::future<HttpsReply>> results;
    for (int i = 0; i < 4; ++i) {
        auto result = std::make_shared<std::promise<HttpsReply>>();
        results.push_back(result->get_future());
        // Each thread fetches with its own copy of the shared client.
        std::thread([client = *client_, url = server_->url("/together"), result] {
            result->set_value(client.get(url, 10000, 1024));
        }).detach();
    }
    for (auto &done : results) {
        QCOMPARE(done.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        const HttpsReply reply = done.get();
        QVERIFY(reply.ok());
        QCOMPARE(reply.body, QByteArray("shared"));
    }
    // Exactly four requests are expected, one per thread.
    QCOMPARE(server_->request_count("/together"), before + 4);
}

LUMAROO_TEST_MAIN(TestHttpsClient)
#include "test_https_client.moc"
