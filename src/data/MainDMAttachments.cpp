#include "data/MainDM.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QByteArray readWholeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw DbError(QStringLiteral("The file \"%1\" cannot be read: %2").arg(path, file.errorString()));
    if (bytes.isNull())
        bytes = QByteArray("", 0); // an empty file is stored as empty contents, not as none
    return bytes;
}

} // namespace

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
    // Read first and insert with the contents: an attachment is whole or absent.
    return guarded([&] {
        const QByteArray contents = readWholeFile(filePath);
        // A statement of its own, so the contents are not kept bound after the insert.
        Command insert(m_connection);
        const int id = int(insert.executeInsert(
            QStringLiteral("insert into ATTACHMENTS (ATM_TASKID, ATM_ORGFILE, ATM_BLOB) values (:TaskId, :FileName, :Contents)"),
            {taskId, QFileInfo(filePath).fileName(), contents}, QStringLiteral("ATM_ID")));
        Attachment->setSql(QStringLiteral("select * from ATTACHMENTS where ATM_ID=%1").arg(id));
        return id;
    }, 0);
}

bool TdmMain::SaveAttachmentToFile(const QString &filePath, int attachmentId)
{
    return guarded([&] {
        QByteArray contents;
        {
            Command select(m_connection);
            ResultSet rs = select.open(QStringLiteral("select ATM_BLOB from ATTACHMENTS where ATM_ID = :AttachId"), {attachmentId});
            if (!rs.next())
                return false; // deleted meanwhile: no file at all
            contents = rs.value(0).toByteArray();
        }
        // Written beside the target and renamed over it only when complete, so
        // a failed write never leaves a truncated file in place of the old one.
        QSaveFile file(filePath);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
            throw DbError(QStringLiteral("The file \"%1\" cannot be written: %2").arg(filePath, file.errorString()));
        return true;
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
