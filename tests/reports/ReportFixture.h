#pragma once

#include "data/DataFixture.h"

#include "reports/engine/BandReport.h"

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

// Reports rendered to PDF and read back as text, on a fresh database of each
// engine. Dates print in a fixed locale so the expected texts hold anywhere.
class ReportTest : public DataTest
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        DataTest::SetUp();
    }
    void TearDown() override
    {
        DataTest::TearDown();
        QLocale::setDefault(QLocale::system());
    }

    // The text of a PDF file as pdftotext lays it out, one entry per page.
    static QStringList pdfPages(const QString &path) { return pdfPagesOf(path); }

public:
    static QStringList pdfPagesOf(const QString &path)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
        if (!p.waitForFinished(60000) || p.exitCode() != 0) {
            ADD_FAILURE() << "pdftotext failed on " << path.toStdString() << ": " << p.readAllStandardError().toStdString();
            return {};
        }
        QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
        if (!pages.isEmpty() && pages.back().trimmed().isEmpty())
            pages.removeLast();
        return pages;
    }
protected:
    // Lays the report out, writes it as PDF and reads the pages back.
    QStringList render(BandReport &report, const QString &name = QStringLiteral("report.pdf"))
    {
        std::unique_ptr<ReportDocument> doc;
        EXPECT_NO_DB_ERROR(doc = report.layout());
        if (!doc) {
            ADD_FAILURE() << "no pages";
            return {};
        }
        const QString path = dir.filePath(name);
        QString error;
        EXPECT_TRUE(doc->writePdf(path, &error)) << error.toStdString();
        return pdfPages(path);
    }
    // The non-blank lines of all pages, each with its runs of blanks made one.
public:
    static QStringList lines(const QStringList &pages)
    {
        QStringList out;
        for (const QString &page : pages)
            for (const QString &line : page.split(QLatin1Char('\n')))
                if (!line.trimmed().isEmpty())
                    out << line.simplified();
        return out;
    }
protected:
    // Index of the first line at or after `from` that contains `text`; -1 when none.
    static int find(const QStringList &lines, const QString &text, int from = 0)
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines[i].contains(text))
                return i;
        return -1;
    }
    // The lines containing each text, in that order.
    static ::testing::AssertionResult inOrder(const QStringList &lines, const QStringList &texts)
    {
        int at = 0;
        for (const QString &t : texts) {
            const int i = find(lines, t, at);
            if (i < 0)
                return ::testing::AssertionFailure() << "\"" << t.toStdString() << "\" not found after line " << at
                                                     << " in:\n" << lines.join('\n').toStdString();
            at = i + 1;
        }
        return ::testing::AssertionSuccess();
    }

    static QString us(const QDate &d) { return QLocale().toString(d, QLocale::ShortFormat); }

    QTemporaryDir dir;
};
