#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <memory>

class QEvent;
class QWidget;

// While the form cannot take input, the user's keys and clicks on the program's windows
// are kept here instead of being handled or lost, and handed on in the order they came
// once the form can take them. Only the question about a silent form takes clicks meanwhile;
// no window takes keys, so nothing typed for the form ends up pressing a button.
class InputHold : public QObject
{
public:
    explicit InputHold(QObject* parent = nullptr);
    ~InputHold() override;

    // Marks a window that takes the mouse while input is held.
    static void letClicksThrough(QWidget* window);

    // A wait begins: input is held from now on.
    void begin();
    // The last wait has ended: what was held is handed on, after the waits' own events.
    void end();
    // The form that input was meant for is gone: what was held is dropped.
    void drop();
    int heldCount() const;

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override;

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };
    bool holding() const;
    void handOn();

    bool m_waiting = false;
    bool m_handingOn = false;
    bool m_handOnPosted = false;
    QList<std::shared_ptr<Held>> m_held;
};
