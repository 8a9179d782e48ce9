#pragma once

#include "common/polling_chain.h"
#include "common/scheduler.h"
#include "news/news_data.h"

#include <QObject>
#include <QString>

#include <memory>

class HttpsClient;
class FittedLabel;

// The news panel: a polling chain fetches the feed into the shared headline
// list; a timer chain on the UI thread shows one headline after another.
class NewsTicker : public QObject {
public:
    struct Setup {
        std::shared_ptr<NewsData> news_data;
        int *current_news_index = nullptr;  // the window's; UI thread only
        FittedLabel *title_label = nullptr;
        FittedLabel *summary_label = nullptr;
        std::shared_ptr<const HttpsClient> https;
        QString url;
        std::shared_ptr<Scheduler> scheduler;
        int fetch_period_ms = 600'000;
        int rotation_period_ms = 8'000;
    };
    explicit NewsTicker(Setup setup);

    // Starts one fetch on a worker; it re-arms itself.
    void fetch_rss();
    // Shows the next headline, if there is a list, and registers the next rotation.
    void rotate_news();

    const PollingChain &fetches() const { return *fetches_; }

private:
    Setup setup_;
    std::shared_ptr<PollingChain> fetches_;
};
