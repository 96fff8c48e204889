/*
 * Checks that StoreReview asks for a rating once per installation, presenting its sheet over the
 * fixture's root screen. The first answer, a star rating or Not Now, is kept in a file in a
 * temporary directory. Later requests from the same instance, or from a new instance on that file,
 * then show nothing. A request made while there is no window shows nothing and does not count as
 * asked.
 */
#include "platform/services/StoreReview.h"
#include "platform/ui/AlertController.h"
#include "tests/platform/services/ScreenFixture.h"

#include <gtest/gtest.h>

namespace {

using services::StoreReview;

class StoreReviewTest : public testing::Test {
protected:
    // Every instance uses StoreReview::fileName inside this test's directory, so two instances
    // made in one test share the record of having asked.
    std::shared_ptr<StoreReview> makeReview()
    {
        return std::make_shared<StoreReview>(dir / StoreReview::fileName);
    }
    std::shared_ptr<ui::AlertController> shownSheet()
    {
        // Null whenever the top controller is not an alert, which is how the tests see that
        // nothing was presented.
        return std::dynamic_pointer_cast<ui::AlertController>(screen.window->topViewController());
    }

    servicestest::ScreenFixture screen;
    testsupport::TemporaryDirectory dir;
};

TEST_F(StoreReviewTest, AsksForARatingOnceAndNeverAgain)
{
    auto review = makeReview();
    StoreReview::setCurrent(review);
    // The static call goes to the instance set as current. The sheet appears only once the virtual
    // main queue runs.
    StoreReview::requestReview();
    screen.main.runUntilIdle();

    auto sheet = shownSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet, review->sheet());
    EXPECT_EQ(sheet->title(), "Rate Wallpapers");
    EXPECT_EQ(sheet->actionTitles(),
              (std::vector<std::string>{"5 Stars", "4 Stars", "3 Stars", "2 Stars", "1 Star", "Not Now"}));
    ASSERT_TRUE(sheet->tapAction("4 Stars"));
    screen.main.runUntilIdle();
    EXPECT_EQ(screen.window->topViewController(), screen.root);
    EXPECT_EQ(review->rating(), 4);

    review->request();
    screen.main.runUntilIdle();
    EXPECT_EQ(screen.window->topViewController(), screen.root) << "a second request shows nothing";
    // requestCount counts every call, while sheetsShown counts only the calls that presented a
    // sheet.
    EXPECT_EQ(review->requestCount(), 2);
    EXPECT_EQ(review->sheetsShown(), 1);

    // The next run of the same installation does not ask either.
    StoreReview::flush();
    // A fresh instance on the same file shows no sheet, which needs the first instance's answer to
    // be readable after flush.
    auto nextRun = makeReview();
    nextRun->request();
    screen.main.runUntilIdle();
    EXPECT_EQ(nextRun->sheetsShown(), 0);
    // Clears the current instance so it does not outlive this test's fixture.
    StoreReview::setCurrent(nullptr);
}

TEST_F(StoreReviewTest, NotNowAlsoCountsAsAskedButNoWindowDoesNot)
{
    screen.withoutWindow();
    auto review = makeReview();
    review->request();
    EXPECT_EQ(review->sheetsShown(), 0);

    // A second fixture installs a new application with a window. The earlier request made without
    // a window left the review still able to ask.
    servicestest::ScreenFixture again;
    review->request();
    again.main.runUntilIdle();
    ASSERT_EQ(review->sheetsShown(), 1);
    auto sheet = std::dynamic_pointer_cast<ui::AlertController>(again.window->topViewController());
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(sheet->tapAction("Not Now"));
    again.main.runUntilIdle();
    // Not Now leaves no rating but still marks the installation as asked, so the next request
    // below shows nothing.
    EXPECT_FALSE(review->rating());
    review->request();
    EXPECT_EQ(review->sheetsShown(), 1);
}

} // namespace
