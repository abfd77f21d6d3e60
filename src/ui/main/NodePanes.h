#pragma once

class Dataset;

// What a selected tree node binds on the right side of the main window: the
// timesheet pane, the attachments list and the task details frame. The tree's
// selection handling talks to them only through this, so each pane can be
// built and tested on its own. The defaults do nothing, as an empty pane would.
class NodePanes
{
public:
    virtual ~NodePanes() = default;

    // Posts a pending timesheet row. False when the row was refused: it stays
    // in the grid for correction and the caller stops.
    virtual bool PostTimesheet() { return true; }
    // Drops a pending timesheet row unsaved (when it can no longer be saved).
    virtual void CancelTimesheet() {}
    // The timesheet the node's entries are in (one of the data module's three),
    // and the task it belongs to: 0 for a group's or a part's, which are read-only.
    virtual void bindTimesheet(Dataset * /*timesheet*/, int /*taskId*/) {}
    virtual void FitNotesColumn() {}
    // The node's attachments listing.
    virtual void ShowAttachments(Dataset * /*attachments*/) {}
    // The opened task record, or none.
    virtual void ShowTask(Dataset * /*task*/) {}
    // Whether the task frame shows its notes page (the notes toolbar follows it).
    virtual bool notesPageActive() const { return false; }
    // A row of the timesheet is being inserted or edited.
    virtual bool timesheetEditing() const { return false; }
    // An attachment is selected in the attachments list.
    virtual bool attachmentSelected() const { return false; }
};
