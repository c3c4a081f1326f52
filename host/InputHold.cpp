/*
 * Holds back the user's input while a wait is running and replays it afterwards, in the order it
 * arrived. An application-wide event filter swallows input events aimed at top-level windows and
 * keeps clones of the useful ones with their receivers. begin() and end() bracket the wait, and
 * end() queues handOn() so the replay runs after events already pending; drop() throws the queue
 * away. Windows marked by letClicksThrough() still get mouse, touch, tablet and drag input.
 * Shortcut overrides are claimed while holding, and on replay each key press is first offered as a
 * shortcut.
 */
#include "host/InputHold.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// Qt's own way, exported for its test library, to let a key press fire the shortcut it
// stands for; true when one fired.
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text, bool autorep, ushort count);

namespace {

const char kClicksThrough[] = "kestrovaClicksThrough";

// A widget maps to its top-level window's native handle, which stays null until one is created;
// any other object gives null.
QWindow* windowOf(QObject* object)
{
    if (auto* window = qobject_cast<QWindow*>(object))
        return window;
    if (auto* widget = qobject_cast<QWidget*>(object))
        return widget->window()->windowHandle();
    return nullptr;
}

bool takesClicks(QWindow* window)
{
    return window && window->property(kClicksThrough).toBool();
}

} // namespace

InputHold::InputHold(QObject* parent) : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

InputHold::~InputHold()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->removeEventFilter(this);
}

void InputHold::letClicksThrough(QWidget* window)
{
    // Forces creation of the native window so windowHandle() is non-null and can carry the
    // property.
    window->winId();
    if (QWindow* handle = window->windowHandle())
        handle->setProperty(kClicksThrough, true);
}

void InputHold::begin()
{
    m_waiting = true;
}

void InputHold::end()
{
    m_waiting = false;
    // Posting only when nothing is pending means a second end() before the queued call runs cannot
    // replay the queue twice.
    if (m_held.isEmpty() || m_handOnPosted)
        return;
    // Posted, so the command that waited finishes before anything typed meanwhile runs.
    m_handOnPosted = true;
    QMetaObject::invokeMethod(this, [this] {
        m_handOnPosted = false;
        handOn();
    }, Qt::QueuedConnection);
}

void InputHold::drop()
{
    m_held.clear();
}

int InputHold::heldCount() const
{
    return int(m_held.size());
}

// Input that comes after held input is held too, until the earlier input has gone on.
bool InputHold::holding() const
{
    return m_waiting || (!m_held.isEmpty() && !m_handingOn);
}

void InputHold::handOn()
{
    m_handingOn = true;
    // A replayed event that calls begin() stops the loop, and the remainder waits for the next
    // end(). Each item is removed before it is sent, so a nested handOn() never resends it.
    while (!m_held.isEmpty() && !m_waiting) {
        const std::shared_ptr<Held> held = m_held.takeFirst();
        QObject* receiver = held->receiver;
        // A deleted receiver or a hidden window gets the focused window instead; with no focus
        // window the event is discarded.
        if (!receiver || (qobject_cast<QWindow*>(receiver) && !static_cast<QWindow*>(receiver)->isVisible()))
            receiver = QGuiApplication::focusWindow();
        if (!receiver)
            continue;
        QEvent* event = held->event.get();
        if (event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(receiver)) {
            const auto* key = static_cast<QKeyEvent*>(event);
            // If a shortcut fired, the key press itself is not delivered.
            if (qt_sendShortcutOverrideEvent(receiver, key->timestamp(), key->key(), key->modifiers(), key->text(),
                                             key->isAutoRepeat(), ushort(key->count())))
                continue;
        }
        QCoreApplication::sendEvent(receiver, event);
    }
    m_handingOn = false;
}

bool InputHold::eventFilter(QObject* receiver, QEvent* event)
{
    // While replaying with no new wait, everything passes, including the events handOn() sends.
    if (!holding() || (m_handingOn && !m_waiting))
        return false;
    bool keep = false;
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        // Keys whichever window they were aimed at: none of them is the question's.
        if (!event->spontaneous() || !qobject_cast<QWindow*>(receiver))
            return false;
        keep = true;
        break;
    case QEvent::ShortcutOverride:
        if (!event->spontaneous() || !qobject_cast<QWindow*>(receiver))
            return false;
        // Claimed for the held key, so no shortcut fires now; it may when the key goes on.
        event->accept();
        return true;
    case QEvent::InputMethod:
        keep = true;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
        if (!event->spontaneous() || !qobject_cast<QWindow*>(receiver))
            return false;
        if (takesClicks(windowOf(receiver)))
            return false;
        // Moves with no button held are swallowed but not kept; moves during a drag are kept.
        keep = event->type() != QEvent::MouseMove || static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton;
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        // These are swallowed without being kept (keep stays false), and unlike keys, spontaneity
        // is not checked.
        if (takesClicks(windowOf(receiver)))
            return false;
        break;
    default:
        return false;
    }
    if (keep)
        m_held.append(std::make_shared<Held>(Held{receiver, std::unique_ptr<QEvent>(event->clone())}));
    return true;
}
