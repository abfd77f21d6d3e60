// The main window's commands that open the members and task types editors.
#include "ui/main/MainForm.h"

#include "platform/Dialogs.h"
#include "ui/settings/PeopleForm.h"
#include "ui/settings/TypesForm.h"

void TfrmMain::cmdPeopleExecute()
{
    if (!dm)
        return;
    TfrmPeople editor(dm, this);
    Dialogs::instance().exec(editor);
}

void TfrmMain::cmdTypesExecute()
{
    // One editor at a time: its shortcut still reaches us while it is open.
    if (!dm || m_typesOpen)
        return;
    m_typesOpen = true;
    TfrmTypes editor(dm, this);
    Dialogs::instance().exec(editor);
    m_typesOpen = false;
}
