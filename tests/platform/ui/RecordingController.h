/*
 * Test doubles for the view-controller lifecycle: each RecordingController appends one entry per
 * lifecycle, memory-warning, touch or segue hook to an EventLog that several controllers may
 * share, so a test can read back the interleaved order of calls across screens. Entries are
 * written only while a log is attached, so a default-constructed controller stays silent until
 * setRecording gives it a name and a log.
 */
#pragma once

#include "platform/ui/StoryboardSegue.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace uitest {

// One list of events shared by several screens, so that tests can check their order across screens.
using EventLog = std::shared_ptr<std::vector<std::string>>;

inline EventLog makeLog()
{
    return std::make_shared<std::vector<std::string>>();
}

// A screen that writes "<name>.<hook>(<animated>)" for each hook it receives.
class RecordingController : public ui::ViewController {
public:
    RecordingController() = default;
    RecordingController(std::string name, EventLog log) : name_(std::move(name)), log_(std::move(log)) {}
    // Loads its view from the nib `nibName`.
    RecordingController(std::string name, EventLog log, std::string nibName)
        : ui::ViewController(std::move(nibName)), name_(std::move(name)), log_(std::move(log))
    {
    }

    // Lets a default-constructed controller start recording under a name; passing a null log
    // silences it again, because record skips the write when log_ is empty.
    void setRecording(std::string name, EventLog log)
    {
        name_ = std::move(name);
        log_ = std::move(log);
    }
    const std::string& name() const { return name_; }

    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool animated) override { record("viewWillAppear", animated); }
    void viewDidAppear(bool animated) override { record("viewDidAppear", animated); }
    void viewWillDisappear(bool animated) override { record("viewWillDisappear", animated); }
    void viewDidDisappear(bool animated) override { record("viewDidDisappear", animated); }
    void didReceiveMemoryWarning() override { record("didReceiveMemoryWarning"); }
    void touchesBegan(const ui::Touches&, const ui::Event&) override { record("touchesBegan"); }
    // Records the segue identifier, or "-" when it has none, and whether the destination's view is
    // already loaded at this moment, e.g. "list.prepare show destinationLoaded=no".
    void prepare(ui::StoryboardSegue& segue, const std::shared_ptr<ui::Responder>&) override
    {
        record("prepare " + segue.identifier().value_or("-") +
               " destinationLoaded=" + (segue.destination()->isViewLoaded() ? "yes" : "no"));
    }

protected:
    void record(const std::string& hook) const
    {
        if (log_) {
            log_->push_back(name_ + "." + hook);
        }
    }
    // Appends "(animated)" or "(instant)" to the hook, so viewWillAppear(true) on a controller
    // named "a" logs "a.viewWillAppear(animated)".
    void record(const std::string& hook, bool animated) const
    {
        record(hook + (animated ? "(animated)" : "(instant)"));
    }

private:
    std::string name_;
    EventLog log_;
};

} // namespace uitest
