/*
 * Attaches files to tasks, writes an attachment's contents back to a file, deletes attachments and
 * lists those of a task, a part or a group. Every operation runs inside guarded, so a database
 * failure is shown and the call answers 0, false or nullptr instead of throwing. The listings go
 * through openListing, which binds the one identifier given and opens or re-queries the dataset.
 */
#include "data/MainDM.h"

#include "db/Blob.h"
#include "db/SafeFile.h"
#include "db/Transaction.h"

#include <QFile>
#include <QFileInfo>

// The part and group listings are marked read-only here; the task listing is not.
void TdmMain::setupAttachments()
{
    TaskAttachments->setSql(QStringLiteral("select \nATM_ID, \nATM_ORGFILE \nfrom ATTACHMENTS \nwhere ATM_TASKID=:TaskID"));
    // Each table is joined: an unjoined one would multiply the rows by its size
    // for distinct to remove again.
    PartAttachments->setSql(QStringLiteral("select distinct ATM_ID, ATM_ORGFILE\n"
                                           "from ATTACHMENTS, TASKS\n"
                                           "where ATM_TASKID=TSK_ID\n"
                                           "and TSK_PARTID=:PartID"));
    PartAttachments->setReadOnly(true);
    GroupAttachments->setSql(QStringLiteral("select distinct ATM_ID, ATM_ORGFILE\n"
                                            "from ATTACHMENTS, TASKS, PARTS\n"
                                            "where ATM_TASKID=TSK_ID\n"
                                            "and TSK_PARTID=PRT_ID\n"
                                            "and PRT_GROUPID=:GroupID"));
    GroupAttachments->setReadOnly(true);
}

int TdmMain::AddAttachment(const QString &filePath, int taskId)
{
    return guarded([&] {
        QFile file(filePath);
        // Refused before anything is read: the engines would cut such a value
        // short or run out of memory on it.
        const qint64 limit = Blob::maxSize(m_connection);
        // The size is checked only for a regular file; a directory or a missing path is left to
        // the readability check below. With a 2 GB limit, for example, a 3 GB file is refused
        // before it is opened.
        if (QFileInfo(filePath).isFile() && QFileInfo(filePath).size() > limit)
            throw DbError(QStringLiteral("The file \"%1\" is too large to attach (%2 MB). "
                                         "An attachment can hold at most %3 MB (%4 bytes).")
                              .arg(filePath)
                              .arg(QFileInfo(filePath).size() / (1024 * 1024))
                              .arg(limit / (1024 * 1024))
                              .arg(limit));
        if (QFileInfo(filePath).isDir() || !file.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(filePath, file.errorString()));
        // The row and its contents go in together: an attachment is whole or absent.
        Transaction tx(m_connection);
        // The row is inserted with an empty value so that it has an ATM_ID; Blob::store then
        // writes the file's contents into that row. If store throws, commit is never reached.
        const int id = int(m_command.executeInsert(
            QStringLiteral("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:TaskId, :FileName, :Contents)"),
            {taskId, QFileInfo(filePath).fileName(), QByteArray("", 0)}, QStringLiteral("ATM_ID")));
        Blob::store(m_connection, QStringLiteral("ATTACHMENTS"), QStringLiteral("ATM_BLOB"), QStringLiteral("ATM_ID"), id, file);
        tx.commit();
        // Attachment is only given the new row's statement, after the commit; it is not opened
        // here.
        Attachment->setSql(QStringLiteral("select * from ATTACHMENTS where ATM_ID=%1").arg(id));
        return id;
    }, 0);
}

bool TdmMain::SaveAttachmentToFile(const QString &filePath, int attachmentId)
{
    return guarded([&] {
        // Deleted meanwhile: no file at all, and an old one stays as it was.
        return SafeFile::replace(filePath, [&](QIODevice &file) {
            return Blob::load(m_connection, QStringLiteral("ATTACHMENTS"), QStringLiteral("ATM_BLOB"), QStringLiteral("ATM_ID"),
                              attachmentId, file);
        });
    }, false);
}

bool TdmMain::DeleteAttachment(int attachmentId)
{
    return guarded([&] {
        m_command.execute(QStringLiteral("delete from ATTACHMENTS where ATM_ID=:ID"), {attachmentId});
        return true;
    }, false);
}

Dataset *TdmMain::OpenTaskAttachments(int taskId)
{
    // The single value binds the one parameter, :TaskID; the part and group listings work the same
    // way with :PartID and :GroupID.
    return openListing(TaskAttachments, {taskId});
}

Dataset *TdmMain::OpenPartAttachments(int partId)
{
    return openListing(PartAttachments, {partId});
}

Dataset *TdmMain::OpenGroupAttachments(int groupId)
{
    return openListing(GroupAttachments, {groupId});
}
