// Renaming projects, groups, parts and tasks: written only where the row still
// has the name this console read, so another console's newer name is never
// overwritten unseen.
#include "data/MainDM.h"

#include "db/Schema.h"
#include "db/Values.h"
#include "platform/Messages.h"

namespace {

struct NameColumn
{
    const char *table, *id, *name;
};

NameColumn nameColumnOf(TdmMain::Item item)
{
    switch (item) {
    case TdmMain::Item::Project:
        return {"PROJECTS", "PRJ_ID", "PRJ_NAME"};
    case TdmMain::Item::Group:
        return {"GROUPS", "GRP_ID", "GRP_NAME"};
    case TdmMain::Item::Part:
        return {"PARTS", "PRT_ID", "PRT_NAME"};
    case TdmMain::Item::Task:
        break;
    }
    return {"TASKS", "TSK_ID", "TSK_DESC"};
}

} // namespace

bool TdmMain::renameRow(Item item, int id, const QString &newName, const QString &readName, QString *storedNow)
{
    if (!acceptName(item, newName))
        return false;
    if (newName == readName)
        return true; // nothing to write
    const NameColumn c = nameColumnOf(item);
    const QString table = QString::fromLatin1(c.table), idCol = QString::fromLatin1(c.id), nameCol = QString::fromLatin1(c.name);
    const FieldKind kind = Schema::columnKind(nameCol);
    enum class Outcome { Renamed, Gone, Changed, Failed };
    QString stored;
    const Outcome outcome = guarded([&] {
        // A second try only when the stored name turned out to be the one
        // read after all (changed and changed back in between).
        for (int attempt = 0; attempt < 2; ++attempt) {
            QVariantList values{newName, id};
            const QString holds = m_connection.dialect().stillHolds(nameCol, kind, readName, &values);
            if (m_command.execute(QStringLiteral("update %1 set %2=:NewName where %3=:ID and %4").arg(table, nameCol, idCol, holds),
                                  values)
                > 0)
                return Outcome::Renamed;
            ResultSet now = m_command.open(QStringLiteral("select %1 from %2 where %3=:ID").arg(nameCol, table, idCol), {id});
            if (!now.next())
                return Outcome::Gone;
            stored = now.value(0).toString();
            if (Values::same(stored, newName))
                return Outcome::Renamed; // named so by another console: nothing of theirs is lost
            if (!Values::same(stored, readName))
                return Outcome::Changed;
        }
        return Outcome::Changed;
    }, Outcome::Failed);
    switch (outcome) {
    case Outcome::Renamed:
        return true;
    case Outcome::Gone:
        warnGone(item);
        return false;
    case Outcome::Changed:
        // The typed name goes into the message, so it is not lost with the edit.
        Messages::instance().warning(AppInfo::mainCaption(),
                                     QStringLiteral("The %1 was changed by another user meanwhile; your change was not saved.\n\n"
                                                    "Stored now: \"%2\"\nYour name: \"%3\"\n\n"
                                                    "Rename it again to replace the stored name with yours.")
                                         .arg(itemWord(item), stored, newName));
        if (storedNow)
            *storedNow = stored;
        return false;
    case Outcome::Failed:
        break;
    }
    return false;
}

bool TdmMain::RenameProject(int id, const QString &newName, const QString &readName, QString *storedNow)
{
    return renameRow(Item::Project, id, newName, readName, storedNow);
}

bool TdmMain::RenameGroup(int id, const QString &newName, const QString &readName, QString *storedNow)
{
    return renameRow(Item::Group, id, newName, readName, storedNow);
}

bool TdmMain::RenamePart(int id, const QString &newName, const QString &readName, QString *storedNow)
{
    return renameRow(Item::Part, id, newName, readName, storedNow);
}

bool TdmMain::RenameTask(int id, const QString &newName, const QString &readName, QString *storedNow)
{
    return renameRow(Item::Task, id, newName, readName, storedNow);
}
