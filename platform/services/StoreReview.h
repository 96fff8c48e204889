#pragma once

#include <filesystem>
#include <memory>
#include <optional>

namespace ui {
class AlertController;
}

namespace services {

/*
 * The platform's rating request. The first request of an installation shows a sheet over the key
 * window's top screen asking for a rating of one to five stars; the answer (or "Not Now") is kept in
 * a small file in the data folder. Every later request shows nothing, in this run and the next, as
 * the application must expect: it is never told whether anything was shown.
 */
class StoreReview : public std::enable_shared_from_this<StoreReview> {
public:
    static constexpr const char* fileName = "store-review.json";
    static constexpr const char* notNowTitle = "Not Now";

    explicit StoreReview(std::filesystem::path stateFile);

    // The process-wide one, on ServiceFolders::data(). Replaceable (tests).
    static std::shared_ptr<StoreReview> current();
    static std::shared_ptr<StoreReview> setCurrent(std::shared_ptr<StoreReview> review);

    // What the application calls (main thread): asks the current StoreReview.
    static void requestReview();
    void request();

    int requestCount() const { return requests_; }
    int sheetsShown() const { return sheets_; }
    // The stars the user gave in this run, none before an answer or after "Not Now".
    std::optional<int> rating() const { return rating_; }
    // Blocks until what was answered so far is in the file.
    static void flush();
    // The sheet while it is on screen.
    std::shared_ptr<ui::AlertController> sheet() const { return sheet_.lock(); }

    static const char* starTitle(int stars);

private:
    bool alreadyAsked() const;
    void remember(std::optional<int> stars);

    const std::filesystem::path stateFile_;
    int requests_ = 0;
    int sheets_ = 0;
    bool askedThisRun_ = false;
    std::optional<int> rating_;
    std::weak_ptr<ui::AlertController> sheet_;
};

} // namespace services
