#pragma once

#include <QString>

#include <functional>

// What the keeper of unsaved work needs of the form it keeps the work of: the script
// bridge, the form's record as text, the title, the command queue, and the two steps
// that belong to the view's commands (the clinic defaults, the save question).
class WorkForm
{
public:
    virtual bool ExecuteScript(const QString& script) = 0;
    virtual bool WriteNativeBuffer(const QString& text) = 0;
    virtual bool ReadNativeBuffer(QString& text) = 0;
    // The form's record as text; the title follows the patient it names.
    virtual bool collectRecordText(QString& text) = 0;
    virtual void UpdateFrameTitle() = 0;
    // Runs `operation` after the current command, never inside an engine notification.
    virtual void Post(std::function<void()> operation) = 0;
    virtual void ApplyClinicDefaults(bool showConfirmation) = 0;
    virtual bool AskToSaveChanges() = 0;

protected:
    ~WorkForm() = default;
};
