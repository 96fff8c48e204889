/*
 * Turns JSON screen descriptions from the fixtures folder into live screens, checks them in a
 * window, and checks that faulty descriptions are refused. testRegistry maps the class names used
 * in the descriptions to the test's controller and view classes, along with their outlets, actions
 * and prototype hooks. The loader resolves those names, builds the views, connects them to their
 * owner and wires segues between scenes. LoginApp puts the Login storyboard's initial navigation
 * controller into a window, and several tests share that setup. A parameterized suite feeds broken
 * nib and storyboard texts to the loader and requires each error to start with the file name and
 * name the fault.
 */
#include "platform/foundation/Console.h"
#include "platform/graphics/PngCodec.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClassRegistry.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/InterfaceLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PlatformClasses.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewTemplate.h"
#include "platform/ui/Window.h"
#include "tests/platform/ui/RecordingController.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <sstream>

using uitest::EventLog;
using uitest::makeLog;
using uitest::RecordingController;

namespace {

using Strings = std::vector<std::string>;

// Builds the fixtures path from the directory of this source file as __FILE__ gives it, so
// descriptions are found next to the test source.
std::filesystem::path fixtures()
{
    return std::filesystem::path(__FILE__).parent_path() / "fixtures";
}

// A small sign-in screen: a title, a name field whose delegate it is, a save button and a help button
// whose segue comes from the description. It lays its controls out in code.
class LoginViewController : public RecordingController, public ui::TextFieldDelegate {
public:
    // Filled by the loader from the outlet names registered in testRegistry; viewDidLoad
    // dereferences all four, so each must be connected before the view finishes loading.
    ui::Outlet<ui::Label> titleLabel;
    ui::Outlet<ui::TextField> nameField;
    ui::Outlet<ui::Button> saveButton;
    ui::Outlet<ui::Button> helpButton;
    Strings saved;
    // Counts Return presses that reach the delegate.
    int returns = 0;

    // The base is called first so the log gets its viewDidLoad entry before any layout work; each
    // control is switched off autoresizing-mask translation before the constraints that place it
    // are activated.
    void viewDidLoad() override
    {
        RecordingController::viewDidLoad();
        auto root = view();
        // Copies the four outlets out as shared views so one loop can treat the label, field and
        // buttons alike.
        for (std::shared_ptr<ui::View> control : std::vector<std::shared_ptr<ui::View>>{
                 titleLabel.get(), nameField.get(), saveButton.get(), helpButton.get()}) {
            control->setTranslatesAutoresizingMaskIntoConstraints(false);
        }
        // Title, field and save button stack downward from the top with 20-point gaps, and the
        // help button is pinned 40 points above the bottom. The help button's vertical place
        // therefore follows the height the container gives this view.
        ui::Constraint::activate({
            titleLabel->topAnchor().constraintEqualToAnchor(root->topAnchor(), 100),
            titleLabel->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 20),
            titleLabel->rightAnchor().constraintEqualToAnchor(root->rightAnchor(), -20),
            titleLabel->heightAnchor().constraintEqualToConstant(30),
            nameField->topAnchor().constraintEqualToAnchor(titleLabel->bottomAnchor(), 20),
            nameField->leftAnchor().constraintEqualToAnchor(root->leftAnchor(), 20),
            nameField->rightAnchor().constraintEqualToAnchor(root->rightAnchor(), -20),
            nameField->heightAnchor().constraintEqualToConstant(40),
            saveButton->topAnchor().constraintEqualToAnchor(nameField->bottomAnchor(), 20),
            saveButton->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
            saveButton->widthAnchor().constraintEqualToConstant(120),
            saveButton->heightAnchor().constraintEqualToConstant(44),
            helpButton->bottomAnchor().constraintEqualToAnchor(root->bottomAnchor(), -40),
            helpButton->centerXAnchor().constraintEqualToAnchor(root->centerXAnchor()),
            helpButton->widthAnchor().constraintEqualToConstant(80),
            helpButton->heightAnchor().constraintEqualToConstant(44),
        });
    }

    // Bound in testRegistry to the action name "saveButtonTapped:"; it checks that the loader
    // passes the tapped button as the sender.
    void saveButtonTapped(const std::shared_ptr<ui::Responder>& sender)
    {
        EXPECT_EQ(sender, saveButton.get());
        saved.push_back(nameField->text().value_or("<none>"));
    }

    // Clears only the starting text "Your name", so text typed earlier survives a second round of
    // editing.
    void textFieldDidBeginEditing(ui::TextField& field) override
    {
        if (field.text() == "Your name") {
            field.setText("");
        }
    }
    // Counts the press and ends editing across the whole view, so the field stops editing before
    // the test looks at it.
    bool textFieldShouldReturn(ui::TextField&) override
    {
        ++returns;
        view()->endEditing(true);
        return true;
    }
};

// The owner of the Note nib.
class NoteViewController : public RecordingController, public ui::TextFieldDelegate {
public:
    using RecordingController::RecordingController;
    // Must be connected by any description this class owns; a scene that leaves it unconnected is
    // refused (missingOutletOfAScene).
    ui::Outlet<ui::TextField> noteField;
};

// A view that keeps prototypes, as a collection view does.
class CellHost : public ui::View {
public:
    // Keyed by reuse identifier; registering the same identifier again replaces the earlier
    // template.
    std::map<std::string, std::shared_ptr<const ui::ViewTemplate>> prototypes;
    // Registered in testRegistry as this class's prototype hook, which the loader calls for the
    // prototypes a description lists under the host.
    void registerPrototype(const std::string& reuseIdentifier,
                           std::shared_ptr<const ui::ViewTemplate> prototype)
    {
        prototypes[reuseIdentifier] = std::move(prototype);
    }
};

// A cell that, like a gallery page, lays out its outlet when it wakes.
class TestCell : public ui::View {
public:
    ui::Outlet<ui::ImageView> imageView;
    // Recorded inside awakeFromNib; a true value shows the outlet was connected before the view
    // woke.
    bool outletConnectedAtAwake = false;
    // Counts wake calls, so a test can check that each copy made from a prototype wakes once.
    int awakenings = 0;
    void awakeFromNib() override
    {
        ++awakenings;
        outletConnectedAtAwake = static_cast<bool>(imageView);
    }
};

// Builds a fresh registry on each call, so tests do not share registrations. The platform classes
// are added first because the test classes name bases such as "ViewController", and registering
// under an unknown base throws, as the last test in this file shows. The factories capture the
// log, so the login and help screens the loader makes record into it as "Login" and "Help".
std::shared_ptr<ui::ClassRegistry> testRegistry(const EventLog& log)
{
    auto registry = std::make_shared<ui::ClassRegistry>();
    ui::registerPlatformClasses(*registry);
    registry
        ->addController<LoginViewController>("LoginViewController", "ViewController",
                                             [log] {
                                                 auto login = std::make_shared<LoginViewController>();
                                                 login->setRecording("Login", log);
                                                 return login;
                                             })
        .outlet("titleLabel", &LoginViewController::titleLabel)
        .outlet("nameField", &LoginViewController::nameField)
        .outlet("saveButton", &LoginViewController::saveButton)
        .outlet("helpButton", &LoginViewController::helpButton)
        .action("saveButtonTapped:", &LoginViewController::saveButtonTapped);
    registry->addController<RecordingController>("HelpViewController", "ViewController", [log] {
        return std::make_shared<RecordingController>("Help", log);
    });
    // Registered with its outlet but, unlike the two above, without a factory or base name.
    registry->addController<NoteViewController>("NoteViewController")
        .outlet("noteField", &NoteViewController::noteField);
    // The prototypes hook is what lets a CellHost description carry a "prototypes" list; a plain
    // View refuses one (prototypesOnAPlainView).
    registry->addView<CellHost>("CellHost").prototypes(&CellHost::registerPrototype);
    registry->addView<TestCell>("TestCell").outlet("imageView", &TestCell::imageView);
    return registry;
}

// Converts the view's centre from its own bounds to the coordinates of the null target, the window
// space in which these tests pass points to sendTap.
graphics::Point centreInWindow(const std::shared_ptr<ui::View>& view)
{
    return view->convertPointToView({view->bounds().midX(), view->bounds().midY()}, nullptr);
}

// Writes one line per direct subview (debug name, then min x, min y, width and height of its frame
// in the parent's space); deeper subviews are not listed.
std::string frames(const ui::View& root)
{
    std::ostringstream text;
    for (const auto& view : root.subviews()) {
        const auto f = view->frame();
        text << view->debugName() << " " << f.minX() << " " << f.minY() << " " << f.width() << " "
             << f.height() << "\n";
    }
    return text.str();
}

// Members initialise in declaration order: the log exists before the registry captures it, and the
// registry exists before the loader uses it. The window is 390 by 844 points.
struct LoginApp {
    EventLog log = makeLog();
    std::shared_ptr<ui::ClassRegistry> registry = testRegistry(log);
    std::shared_ptr<ui::InterfaceLoader> loader = std::make_shared<ui::InterfaceLoader>(registry, fixtures());
    std::shared_ptr<ui::Window> window = ui::Window::create({0, 0, 390, 844});
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<LoginViewController> login;

    // On a load failure it reports through ADD_FAILURE and leaves navigation and login null, which
    // is why each test asserts app.login first. layoutIfNeeded runs the login screen's constraints
    // so frames are ready before any tap.
    LoginApp()
    {
        auto storyboard = loader->storyboard("Login");
        if (!storyboard) {
            ADD_FAILURE() << storyboard.error().message;
            return;
        }
        navigation = std::dynamic_pointer_cast<ui::NavigationController>(
            (*storyboard)->instantiateInitialViewController());
        login = std::dynamic_pointer_cast<LoginViewController>(navigation->topViewController());
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
    }
};

} // namespace

// A screen described in JSON loads, lays out, and answers a tap, typed text and Return.
TEST(InterfaceLoaderTest, AScreenFromItsDescriptionLaysOutAndReactsToTapsTypingAndReturn)
{
    testsupport::VirtualMainQueue queue;
    LoginApp app;
    ASSERT_TRUE(app.login);
    // Making the navigation controller the root loads the login screen and shows it without
    // animation, hence the "(instant)" entries.
    EXPECT_EQ(*app.log, (Strings{"Login.viewDidLoad", "Login.viewWillAppear(instant)",
                                 "Login.viewDidAppear(instant)"}));
    EXPECT_EQ(app.window->topViewController(), app.navigation);

    // Properties from the description.
    EXPECT_EQ(app.login->title(), "Sign in");
    // The class name reported is the name it was registered under in testRegistry.
    EXPECT_EQ(app.login->className(), "LoginViewController");
    EXPECT_EQ(app.login->titleLabel->text(), std::optional<std::string>("Welcome"));
    EXPECT_EQ(app.login->titleLabel->font(), graphics::Font("Avenir-Heavy", 24));
    EXPECT_EQ(app.login->titleLabel->textColor(),
              graphics::Color::rgb(0x20 / 255.0, 0x20 / 255.0, 0x20 / 255.0));
    // alpha, cornerRadius, button type and the highlighted title are all set by properties in the
    // description, not by the controller's code.
    EXPECT_EQ(app.login->saveButton->alpha(), 0.5);
    EXPECT_EQ(app.login->saveButton->cornerRadius(), 8);
    EXPECT_EQ(app.login->helpButton->buttonType(), ui::ButtonType::custom);
    EXPECT_EQ(app.login->helpButton->titleForState(ui::ControlState::highlighted),
              std::optional<std::string>("Help!"));
    EXPECT_EQ(app.login->view()->backgroundColor(), graphics::Color::whiteColor());
    EXPECT_FALSE(app.navigation->navigationBar()->isTranslucent());
    EXPECT_EQ(app.navigation->navigationBar()->tintColor(), graphics::Color::rgb(1, 0x80 / 255.0, 0));

    // Layout: the opaque bar (47 + 44 points) pushes the screen down; the screen's constraints place the
    // rest.
    EXPECT_EQ(app.login->view()->frame(), graphics::Rect(0, 91, 390, 753));
    // Trace in the 390 by 753 view: title x 20, width 390 − 20 − 20 = 350, y 100; field y 100 + 30
    // + 20 = 150; save y 150 + 40 + 20 = 210 and x (390 − 120) / 2 = 135; help bottom 753 − 40 =
    // 713, so y 713 − 44 = 669, x (390 − 80) / 2 = 155.
    EXPECT_EQ(frames(*app.login->view()), "Label 'title' 20 100 350 30\n"
                                          "TextField 'name' 20 150 350 40\n"
                                          "Button 'save' 135 210 120 44\n"
                                          "Button 'help' 155 669 80 44\n");

    // A tap begins editing, which clears the starting text; typed text goes in; Return ends editing.
    app.window->sendTap(centreInWindow(app.login->nameField.get()));
    EXPECT_TRUE(app.login->nameField->isEditing());
    EXPECT_EQ(app.login->nameField->text(), std::optional<std::string>(""));
    // The typed text goes into the field that the tap just emptied, so the later save records
    // exactly "Ada".
    app.window->typeText("Ada");
    app.window->pressKey({ui::Key::enter});
    // Return reaches textFieldShouldReturn once, and that method's endEditing is what makes
    // isEditing false.
    EXPECT_EQ(app.login->returns, 1);
    EXPECT_FALSE(app.login->nameField->isEditing());

    // The save button's action reaches the controller with the button as sender.
    app.window->sendTap(centreInWindow(app.login->saveButton.get()));
    EXPECT_EQ(app.login->saved, Strings{"Ada"});
}

// An outlet holds its control without owning it. Once the field leaves the hierarchy and the local
// pointer is gone, the outlet reads as empty and any use of it throws logic_error.
TEST(InterfaceLoaderTest, OutletsDoNotKeepTheirControls)
{
    LoginApp app;
    ASSERT_TRUE(app.login);
    {
        auto field = app.login->nameField.get();
        ASSERT_TRUE(field);
        field->removeFromSuperview();
    }
    EXPECT_FALSE(app.login->nameField);
    EXPECT_THROW((void)app.login->nameField->text(), std::logic_error);
}

// A segue attached to the help button in the description. prepare runs first, while the
// destination's view is still unloaded, and only then does the animated push deliver its
// appearance calls.
TEST(SegueTest, PrepareRunsBeforeTheDestinationLoadsAndShowPushesInsideTheContainer)
{
    testsupport::VirtualMainQueue queue;
    LoginApp app;
    ASSERT_TRUE(app.login);
    // Drops the launch entries so only the segue's calls are compared.
    app.log->clear();

    app.window->sendTap(centreInWindow(app.login->helpButton.get()));
    // The push is animated, so its later callbacks arrive only once the queue drains.
    queue.runUntilIdle();
    EXPECT_EQ(*app.log, (Strings{"Login.prepare toHelp destinationLoaded=no", "Help.viewDidLoad",
                                 "Login.viewWillDisappear(animated)", "Help.viewWillAppear(animated)",
                                 "Login.viewDidDisappear(animated)", "Help.viewDidAppear(animated)"}));
    auto help = app.navigation->topViewController();
    ASSERT_NE(help, app.login);
    EXPECT_EQ(help->navigationController(), app.navigation);

    // The close control of a pushed screen pops it.
    app.window->layoutIfNeeded();
    app.window->sendTap(centreInWindow(help->view()->viewWithIdentifier("close")));
    queue.runUntilIdle();
    EXPECT_EQ(app.navigation->topViewController(), app.login);
}

// An unknown segue identifier returns an error naming both the identifier and Login.json.
// "toTerms" presents over the navigation controller, so the presented screen has no navigation
// container.
TEST(SegueTest, SeguesFromCodePresentAndTheCloseControlOfAPresentedScreenDismissesIt)
{
    testsupport::VirtualMainQueue queue;
    LoginApp app;
    ASSERT_TRUE(app.login);
    app.log->clear();

    auto missing = app.login->performSegue("toNowhere", nullptr);
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().message.find("toNowhere"), std::string::npos);
    EXPECT_NE(missing.error().message.find("Login.json"), std::string::npos);

    ASSERT_TRUE(app.login->performSegue("toTerms", nullptr).ok());
    queue.runUntilIdle();
    auto terms = app.window->topViewController();
    ASSERT_NE(terms, app.navigation);
    EXPECT_EQ(terms->presentingViewController(), app.navigation);
    EXPECT_EQ(terms->navigationController(), nullptr);
    // front() is the first entry since the clear, so prepare ran before anything else the segue
    // caused.
    EXPECT_EQ(app.log->front(), "Login.prepare toTerms destinationLoaded=no");

    app.window->layoutIfNeeded();
    app.window->sendTap(centreInWindow(terms->view()->viewWithIdentifier("close")));
    // No queue drain follows this tap: the presented screen is already gone from the top when the
    // check runs.
    EXPECT_EQ(app.window->topViewController(), app.navigation);
}

// The login scene is made by its identifier and set as the window's root directly, without its
// navigation container, so the help button's show segue has no stack to push onto and presents
// instead.
TEST(SegueTest, ShowOutsideANavigationContainerPresents)
{
    testsupport::VirtualMainQueue queue;
    auto log = makeLog();
    ui::InterfaceLoader loader(testRegistry(log), fixtures());
    auto storyboard = loader.storyboard("Login");
    ASSERT_TRUE(storyboard.ok()) << storyboard.error().message;
    auto login = (*storyboard)->instantiateViewController("login");
    ASSERT_TRUE(login.ok());
    auto window = ui::Window::create({0, 0, 390, 844});
    window->setRootViewController(*login);
    window->layoutIfNeeded();

    auto screen = std::dynamic_pointer_cast<LoginViewController>(*login);
    window->sendTap(centreInWindow(screen->helpButton.get()));
    queue.runUntilIdle();
    EXPECT_NE(window->topViewController(), *login);
    EXPECT_EQ(window->topViewController()->presentingViewController(), *login);
}

// setCurrent installs the loader that controllers built with a nib name use, and returns the one
// it replaced so the test can put it back at the end.
TEST(InterfaceLoaderTest, ANibNamedAtConstructionGivesTheScreenItsViewAndPrototypes)
{
    auto log = makeLog();
    auto loader = std::make_shared<ui::InterfaceLoader>(testRegistry(log), fixtures());
    auto previous = ui::InterfaceLoader::setCurrent(loader);

    // Given the nib name "Note", the view loads on first access; loading connects noteField and
    // makes this controller the field's delegate.
    auto noted = std::make_shared<NoteViewController>("Note", log, "Note");
    ASSERT_NO_THROW(noted->view());
    EXPECT_EQ(noted->noteField->text(), std::optional<std::string>("Tap To Enter"));
    EXPECT_EQ(noted->noteField->delegate(), noted);
    EXPECT_EQ(*log, Strings{"Note.viewDidLoad"});

    // Index 1 relies on the Note nib listing the CellHost as the view's second subview.
    auto host = std::dynamic_pointer_cast<CellHost>(noted->view()->subviews().at(1));
    ASSERT_TRUE(host);
    ASSERT_EQ(host->prototypes.count("Cell"), 1u);
    const auto& prototype = host->prototypes["Cell"];
    EXPECT_EQ(prototype->reuseIdentifier(), "Cell");
    // Each instantiate call yields a distinct cell whose outlet is already connected when
    // awakeFromNib runs, and which wakes once.
    auto first = std::dynamic_pointer_cast<TestCell>(prototype->instantiate());
    auto second = std::dynamic_pointer_cast<TestCell>(prototype->instantiate());
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->outletConnectedAtAwake);
    EXPECT_EQ(first->awakenings, 1);
    EXPECT_EQ(first->imageView->contentMode(), graphics::ContentMode::scaleAspectFill);
    EXPECT_EQ(first->frame(), graphics::Rect(0, 0, 100, 100));

    // A screen of another class cannot own the nib; a nib that does not exist fails loudly.
    auto wrongOwner = std::make_shared<ui::ViewController>("Note");
    EXPECT_THROW(wrongOwner->view(), std::logic_error);
    foundation::Console::Capture console;
    auto missing = std::make_shared<ui::ViewController>("NoSuchNib");
    EXPECT_THROW(missing->view(), std::runtime_error);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_NE(console.lines()[0].find("NoSuchNib.json"), std::string::npos);

    ui::InterfaceLoader::setCurrent(previous);
}

// Encodes a 2 by 2 image as PNG into a temporary resources folder's images directory, then checks
// that a nib property "image": "dot.png" finds it by name there.
TEST(InterfaceLoaderTest, ImagesAreLookedUpByNameAmongTheResources)
{
    testsupport::TemporaryDirectory resources;
    std::filesystem::create_directories(resources / "images");
    const std::uint32_t pixels[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    auto image = graphics::Image::create(2, 2, 1, pixels);
    ASSERT_TRUE(image.ok());
    auto png = graphics::encodePNG(**image);
    ASSERT_TRUE(png.ok());
    // Binary mode writes the encoded bytes unchanged; the temporary stream closes at the end of
    // the statement, before the loader reads the file.
    std::ofstream(resources / "images" / "dot.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));

    ui::InterfaceLoader loader(testRegistry(makeLog()), resources.path());
    // Parses a description held in memory; the second argument is the file name that error
    // messages begin with.
    auto nib = loader.nibFromText(R"({"owner": "ViewController",
        "view": {"class": "ImageView", "properties": {"image": "dot.png"}}})",
                                  "Dot.json");
    ASSERT_TRUE(nib.ok()) << nib.error().message;
    auto owner = std::make_shared<ui::ViewController>();
    auto view = std::dynamic_pointer_cast<ui::ImageView>((*nib)->instantiate(owner));
    ASSERT_TRUE(view && view->image());
    EXPECT_EQ(view->image()->size(), (graphics::Size{2, 2}));
    EXPECT_EQ(view->image()->colorAt(1, 0), graphics::Color::rgb(0, 1, 0));
}

// One faulty description. The name labels the generated test, json is the text handed to the
// loader, and every entry in mentions must appear in the error.
struct BrokenCase {
    const char* name;
    std::string json;
    Strings mentions; // besides the file name
};

// A nib owned by the sign-in screen, with `view` as its view.
std::string nib(const std::string& view)
{
    return R"({"owner": "LoginViewController", "view": )" + view + "}";
}

// A storyboard whose first scene is "a".
std::string board(const std::string& scenes)
{
    return R"({"initialScene": "a", "scenes": [)" + scenes + "]}";
}

// gtest calls this to print the parameter, so failure output shows the case name instead of the
// raw bytes of the struct.
void PrintTo(const BrokenCase& c, std::ostream* out)
{
    *out << c.name;
}

class BrokenDescriptionTest : public testing::TestWithParam<BrokenCase> {};

// Texts that contain the key "owner" are loaded as nibs and all others as storyboards. Every case
// must fail; the error has to start with "Broken.json: " and contain each mention.
TEST_P(BrokenDescriptionTest, FailsAtLoadWithTheFileAndTheName)
{
    const auto& c = GetParam();
    ui::InterfaceLoader loader(testRegistry(makeLog()), fixtures());
    const std::string& text = c.json;
    const bool isNib = text.find("\"owner\"") != std::string::npos;
    const auto error = isNib ? [&] {
        auto result = loader.nibFromText(text, "Broken.json");
        return result.ok() ? std::string() : result.error().message;
    }()
                             : [&] {
                                   auto result = loader.storyboardFromText(text, "Broken.json");
                                   return result.ok() ? std::string() : result.error().message;
                               }();
    ASSERT_FALSE(error.empty()) << "loaded although broken";
    // rfind starting at position 0 can only match at the front, so a result of 0 means the message
    // starts with the prefix.
    EXPECT_EQ(error.rfind("Broken.json: ", 0), 0u) << error;
    for (const auto& mention : c.mentions) {
        EXPECT_NE(error.find(mention), std::string::npos) << "\"" << mention << "\" missing in: " << error;
    }
}

// The last argument names each generated test after its case, giving names such as
// Faults/BrokenDescriptionTest.FailsAtLoadWithTheFileAndTheName/unknownOutlet.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenDescriptionTest,
    testing::Values(
        BrokenCase{"unknownViewClass",
                   nib(R"({"class": "View", "subviews": [{"class": "Butto"}]})"),
                   {"\"Butto\"", "unknown class"}},
        BrokenCase{"unknownOwnerClass", R"({"owner": "Nobody", "view": {"class": "View"}})", {"\"Nobody\""}},
        BrokenCase{"unknownSceneClass",
                   board(R"({"name": "a", "class": "MissingController"})"),
                   {"scene \"a\"", "\"MissingController\""}},
        BrokenCase{"viewClassAsScene",
                   board(R"({"name": "a", "class": "Label"})"),
                   {"\"Label\"", "not a controller"}},
        BrokenCase{"unknownOutlet",
                   nib(R"({"class": "View", "subviews": [{"class": "TextField", "outlet": "nameFeld"}]})"),
                   {"unknown outlet \"nameFeld\"", "LoginViewController", "nameField"}},
        BrokenCase{"outletOfTheWrongType",
                   nib(R"({"class": "View", "subviews": [{"class": "Label", "outlet": "nameField"}]})"),
                   {"outlet \"nameField\"", "ui::TextField", "Label"}},
        BrokenCase{
            "unknownAction",
            nib(R"({"class": "View", "subviews": [{"class": "Button", "actions": {"touchUpInside": "saveTapped:"}}]})"),
            {"unknown action \"saveTapped:\"", "saveButtonTapped:"}},
        BrokenCase{
            "unknownEvent",
            nib(R"({"class": "View", "subviews": [{"class": "Button", "actions": {"touchUpSide": "saveButtonTapped:"}}]})"),
            {"\"touchUpSide\"", "touchUpInside"}},
        BrokenCase{
            "actionOnAViewWithoutEvents",
            nib(R"({"class": "View", "subviews": [{"class": "Label", "actions": {"touchUpInside": "saveButtonTapped:"}}]})"),
            {"Label has no event \"touchUpInside\""}},
        BrokenCase{"unknownProperty",
                   nib(R"({"class": "View", "properties": {"colour": "white"}})"),
                   {"unknown property \"colour\"", "backgroundColor"}},
        BrokenCase{"badPropertyValue",
                   nib(R"({"class": "View", "properties": {"alpha": "half"}})"),
                   {"property \"alpha\"", "expected a number", "\"half\""}},
        BrokenCase{"badColour",
                   nib(R"({"class": "View", "properties": {"backgroundColor": "#12345"}})"),
                   {"property \"backgroundColor\"", "#12345"}},
        BrokenCase{"unknownAutoresizingFlag",
                   nib(R"({"class": "View", "properties": {"autoresizingMask": ["flexibleLeft"]}})"),
                   {"property \"autoresizingMask\"", "\"flexibleLeft\"", "flexibleLeftMargin"}},
        BrokenCase{"missingImage",
                   nib(R"({"class": "ImageView", "properties": {"image": "nothing.png"}})"),
                   {"property \"image\"", "\"nothing.png\""}},
        BrokenCase{
            "delegateThatIsNoDelegate",
            R"({"owner": "HelpViewController", "view": {"class": "TextField", "connections": {"delegate": "owner"}}})",
            {"connection \"delegate\"", "ui::TextFieldDelegate", "HelpViewController"}},
        BrokenCase{
            "connectionToAnUnknownView",
            nib(R"({"class": "View", "subviews": [{"class": "TextField", "connections": {"delegate": "other"}}]})"),
            {"connection \"delegate\"", "\"other\""}},
        BrokenCase{
            "unknownConnection",
            nib(R"({"class": "View", "subviews": [{"class": "Label", "connections": {"delegate": "owner"}}]})"),
            {"unknown connection \"delegate\" of Label"}},
        BrokenCase{
            "duplicateId",
            nib(R"({"class": "View", "subviews": [{"class": "View", "id": "x"}, {"class": "View", "id": "x"}]})"),
            {"\"x\""}},
        BrokenCase{
            "segueToASceneInANib",
            nib(R"({"class": "View", "subviews": [{"class": "Button", "segue": {"kind": "show", "destination": "b"}}]})"),
            {"needs a storyboard"}},
        BrokenCase{
            "segueFromALabel",
            board(
                R"({"name": "a", "class": "ViewController", "view": {"class": "View", "subviews": [{"class": "Label", "segue": {"kind": "close"}}]}})"),
            {"touchUpInside", "Label"}},
        BrokenCase{
            "unknownDestination",
            board(
                R"({"name": "a", "class": "ViewController", "segues": [{"identifier": "go", "kind": "show", "destination": "b"}]})"),
            {"\"b\""}},
        BrokenCase{
            "unknownSegueKind",
            board(
                R"({"name": "a", "class": "ViewController", "segues": [{"identifier": "go", "kind": "jump", "destination": "a"}]})"),
            {"\"jump\""}},
        BrokenCase{"missingInitialScene",
                   R"({"initialScene": "z", "scenes": [{"name": "a", "class": "ViewController"}]})",
                   {"\"z\""}},
        BrokenCase{"navigationWithoutRoot",
                   board(R"({"name": "a", "class": "NavigationController"})"),
                   {"scene \"a\"", "\"root\""}},
        BrokenCase{"misspelledKey", nib(R"({"class": "View", "subview": []})"), {"\"subview\"", "subviews"}},
        BrokenCase{
            "prototypesOnAPlainView",
            nib(R"({"class": "View", "prototypes": [{"class": "TestCell", "reuseIdentifier": "Cell"}]})"),
            {"View takes no prototypes"}},
        BrokenCase{"missingOutlet",
                   nib(R"({"class": "View", "subviews": [{"class": "Label", "outlet": "titleLabel"},
                {"class": "TextField", "outlet": "nameField"}, {"class": "Button", "outlet": "saveButton"}]})"),
                   {"missing outlet \"helpButton\" of LoginViewController", "unconnected: helpButton)"}},
        BrokenCase{"everyMissingOutletNamed",
                   nib(R"({"class": "View"})"),
                   {"View: missing outlet", "unconnected: helpButton, nameField, saveButton, titleLabel"}},
        BrokenCase{"missingOutletOfAScene",
                   board(R"({"name": "a", "class": "NoteViewController", "view": {"class": "View"}})"),
                   {"scene \"a\" > View", "missing outlet \"noteField\" of NoteViewController"}},
        BrokenCase{"missingOutletOfAPrototype",
                   R"({"owner": "NoteViewController", "view": {"class": "View", "subviews": [
                {"class": "TextField", "outlet": "noteField"},
                {"class": "CellHost", "prototypes": [{"class": "TestCell", "reuseIdentifier": "Cell"}]}]}})",
                   {"prototype > TestCell", "missing outlet \"imageView\" of TestCell"}},
        BrokenCase{"outletConnectedTwice",
                   R"({"owner": "NoteViewController", "view": {"class": "View", "subviews": [
                {"class": "TextField", "outlet": "noteField"}, {"class": "TextField", "id": "again", "outlet": "noteField"}]}})",
                   {"TextField \"again\"",
                    "outlet \"noteField\" of NoteViewController is already connected to",
                    "TextField (outlet noteField)"}},
        BrokenCase{"notJson", R"({"owner": "LoginViewController", "view": )", {"not valid JSON"}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// A storyboard put together without the loader still refuses a scene name that leads nowhere, instead
// of failing when its screens are made.
TEST(StoryboardTest, ASceneNameThatLeadsNowhereIsRefusedWhenTheStoryboardIsMade)
{
    // Builds scene templates by hand and passes them straight to the Storyboard constructor. Each
    // dangling scene name must be rejected there with logic_error, saying where the name was used
    // and that "nowhere" is not a scene.
    auto registry = testRegistry(makeLog());
    const ui::ClassInfo* plain = registry->find("ViewController");
    const ui::ClassInfo* navigation = registry->find("NavigationController");
    ASSERT_TRUE(plain && navigation);
    ui::SegueDescription toNowhere;
    toNowhere.identifier = "go";
    toNowhere.destination = "nowhere";
    ui::SceneTemplate first;
    first.name = "a";
    first.controllerClass = plain;
    // Each copy of first changes only the field under test, so each case has exactly one dangling
    // reference.
    ui::SceneTemplate container = first;
    container.controllerClass = navigation;
    container.root = "nowhere";
    ui::SceneTemplate leading = first;
    leading.segues.emplace("go", toNowhere);
    const struct {
        const char* name;
        std::string initialScene;
        ui::SceneTemplate scene;
        const char* mention;
    } cases[] = {
        {"initial scene", "nowhere", first, "the initial scene \"nowhere\""},
        {"navigation root", "a", container, "the root of scene \"a\""},
        {"segue destination", "a", leading, "segue \"go\""},
    };
    for (const auto& c : cases) {
        try {
            // Construction alone must throw; reaching ADD_FAILURE means the storyboard was
            // accepted.
            ui::Storyboard storyboard("Made.json", c.initialScene, {{"a", c.scene}}, registry);
            ADD_FAILURE() << c.name << ": accepted";
        } catch (const std::logic_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.mention), std::string::npos)
                << c.name << ": " << error.what();
            EXPECT_NE(std::string(error.what()).find("\"nowhere\" is not a scene"), std::string::npos)
                << error.what();
        }
    }
}

TEST(ClassRegistryTest, TheSharedRegistryStartsWithThePlatformClassesAndRefusesDuplicates)
{
    // Clearing the shared registry lets shared() start over with the platform classes; the
    // previous registry is put back at the end.
    auto previous = ui::ClassRegistry::setShared(nullptr);
    auto& shared = ui::ClassRegistry::shared();
    for (const char* name :
         {"View", "Button", "CustomButton", "Label", "TextField", "NavigationController"}) {
        EXPECT_NE(shared.find(name), nullptr) << name;
    }
    const auto* button = shared.find("CustomButton");
    ASSERT_NE(button, nullptr);
    // CustomButton is a subclass of Control, so it offers view properties such as alpha but not a
    // label's text.
    EXPECT_TRUE(button->isSubclassOf(*shared.find("Control")));
    EXPECT_NE(button->property("alpha"), nullptr);
    EXPECT_EQ(button->property("text"), nullptr);

    // A name that is already registered, an unknown base and a controller base for a view class
    // each throw logic_error.
    EXPECT_THROW(shared.addView<ui::View>("Label"), std::logic_error);
    EXPECT_THROW(shared.addView<CellHost>("Host", "NoSuchBase"), std::logic_error);
    EXPECT_THROW(shared.addView<CellHost>("Host", "ViewController"), std::logic_error);
    ui::ClassRegistry::setShared(previous);
}
