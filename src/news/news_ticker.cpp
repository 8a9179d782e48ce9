#include "app/dashboard_app.h"

#include "news/headlines.h"
#include "news/line_fit.h"
#include "platform/https_get.h"
#include "platform/wrap_label.h"

#include <QLabel>
#include <QUrl>

namespace {

// The feed is a few kilobytes; the cap only stops a hostile or broken server.
constexpr qint64 k_max_feed_bytes = 8 * 1024 * 1024;
constexpr int k_fetch_timeout_ms = 15'000;
// The old feed address answers with a redirect to the live one.
constexpr int k_max_redirects = 5;

// A long headline or summary would push the panel over the clock; beyond these
// many lines it is cut with an ellipsis.
constexpr int k_title_lines = 2;
constexpr int k_summary_lines = 3;

// What one fetch worker needs: copies and shared handles, never the window.
struct NewsFetch {
    std::shared_ptr<NewsData> news_data;
    std::shared_ptr<const HttpsClient> https;
    QString url;
    std::shared_ptr<Scheduler> scheduler;
    int period_ms;
};

void start_news_fetch(const NewsFetch &job);

void run_news_fetch(const NewsFetch &job)
{
    try {
        if (job.https) {
            const HttpsReply reply =
                job.https->get(QUrl(job.url), k_fetch_timeout_ms, k_max_feed_bytes, k_max_redirects);
            if (reply.ok() && reply.status >= 200 && reply.status < 300) {
                if (std::optional<std::vector<Headline>> headlines = headlines_from_feed(reply.body))
                    job.news_data->store(std::move(*headlines));
            }
        }
    } catch (...) {
        // Out of memory on a huge document, say: the old list stays, and the
        // chain goes on below.
    }
    // Re-arming is the same as what fetch_rss does: start a worker with the same
    // handles. The action holds no pointer to the window, and the scheduler
    // drops it once the window has gone.
    job.scheduler->after(job.period_ms, [job] { start_news_fetch(job); });
}

void start_news_fetch(const NewsFetch &job)
{
    start_worker(
        *job.scheduler, job.period_ms, [job] { run_news_fetch(job); }, [job] { start_news_fetch(job); });
}

QString fitted(const QString &text, const QLabel *label, int max_lines)
{
    const auto *wrap = qobject_cast<const WrapLabel *>(label);
    return fit_to_lines(text, label->font(), wrap ? wrap->wrap_length() : label->width(), max_lines);
}

}  // namespace

void DashboardApp::fetch_rss()
{
    start_news_fetch({news_data, backends_.https, RSS_URL, scheduler_, backends_.periods.news_ms});
}

void DashboardApp::rotate_news()
{
    const std::shared_ptr<const NewsList> list = news_data->load();
    if (const std::optional<RotationStep> step = rotation_step(current_news_index, list->size())) {
        const NewsItem &item = (*list)[step->shown];
        news_title_label->setText(fitted(item.first, news_title_label, k_title_lines));
        news_summary_label->setText(fitted(item.second, news_summary_label, k_summary_lines));
        current_news_index = step->next_index;
    }
    after(backends_.periods.rotation_ms, [this] { rotate_news(); });
}
