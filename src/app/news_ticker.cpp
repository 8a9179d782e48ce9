#include "app/news_ticker.h"

#include "widgets/fitted_label.h"
#include "news/headlines.h"
#include "platform/https_client.h"

#include <QUrl>

namespace {

// The feed is a few kilobytes; the cap only stops a hostile or broken server.
constexpr qint64 k_max_feed_bytes = 8 * 1024 * 1024;
constexpr int k_fetch_timeout_ms = 15'000;
// The old feed address answers with a redirect to the live one.
constexpr int k_max_redirects = 5;

}  // namespace

NewsTicker::NewsTicker(Setup setup) : setup_(std::move(setup))
{
    // The worker gets copies and shared handles only; the list is replaced in
    // one step, and only by a feed that was read whole.
    // Nothing to show at once: the next rotation reads the new list.
    fetches_ = PollingChain::create<bool>(
        setup_.scheduler, setup_.fetch_period_ms, this,
        [news_data = setup_.news_data, https = setup_.https, url = QUrl(setup_.url)] {
            if (!https)
                return false;
            const HttpsReply reply = https->get(url, k_fetch_timeout_ms, k_max_feed_bytes, k_max_redirects);
            if (!reply.ok() || reply.status < 200 || reply.status >= 300)
                return false;
            std::optional<std::vector<Headline>> headlines = headlines_from_feed(reply.body);
            if (!headlines)
                return false;
            news_data->store(std::move(*headlines));
            return true;
        },
        {});
}

void NewsTicker::fetch_rss()
{
    fetches_->start();
}

void NewsTicker::rotate_news()
{
    const std::shared_ptr<const NewsList> list = setup_.news_data->load();
    int &index = *setup_.current_news_index;
    if (const std::optional<RotationStep> step = rotation_step(index, list->size())) {
        const Headline &item = (*list)[step->shown];
        setup_.title_label->show_text(item.title);
        setup_.summary_label->show_text(item.summary);
        index = step->next_index;
    }
    setup_.scheduler->after(setup_.rotation_period_ms, this, [this] { rotate_news(); });
}
