#pragma once

#include "news/headlines.h"

#include <memory>
#include <mutex>
#include <vector>

using NewsList = std::vector<Headline>;

// The headline list, replaced whole by the news worker while the UI thread reads
// it: a reader sees the old list or the new one, never a mixture.
class NewsData {
public:
    std::shared_ptr<const NewsList> load() const
    {
        std::lock_guard lock(mutex_);
        return list_;
    }
    void store(NewsList list)
    {
        auto fresh = std::make_shared<const NewsList>(std::move(list));
        std::lock_guard lock(mutex_);
        list_ = std::move(fresh);
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const NewsList> list_ = std::make_shared<const NewsList>();
};
