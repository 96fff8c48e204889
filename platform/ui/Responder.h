#pragma once

#include "platform/ui/Touch.h"

#include <memory>

namespace ui {

/*
 * An object that can take part in event handling: views, and the controllers that own root views.
 * Touches that no gesture recognizer or control consumes travel up `nextResponder()` until a responder
 * handles them; the defaults here pass them on. First-responder state is kept by the window; the
 * defaults refuse it.
 */
class Responder {
public:
    virtual ~Responder() = default;

    virtual std::shared_ptr<Responder> nextResponder() const { return nullptr; }

    virtual void touchesBegan(const Touches& touches, const Event& event);
    virtual void touchesMoved(const Touches& touches, const Event& event);
    virtual void touchesEnded(const Touches& touches, const Event& event);
    virtual void touchesCancelled(const Touches& touches, const Event& event);

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
};

} // namespace ui
