/*
 * Small QString helpers; TextWithReason trims the reason and passes it through the function stored
 * by SetReasonTranslator, if any, before joining it with " - ".
 */
#include "StringRoutines.h"

#include <atomic>

namespace {

// Atomic, so a translator stored on one thread is read safely by others; null leaves reasons
// untranslated.
std::atomic<QString (*)(const QString&)> g_reasonTranslator{nullptr};

} // namespace

QString StripAtNull(const QString& text)
{
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    return nul < 0 ? text : text.left(nul);
}

QString RemoveQuotes(const QString& text)
{
    QString result = text;
    result.remove(QLatin1Char('"'));
    return result;
}

bool StartsWithText(const QString& text, const QString& prefix)
{
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

QString TrimBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == QLatin1Char(' '))
        ++start;
    while (end > start && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.mid(start, end - start);
}

QString TextWithReason(const QString& text, const QString& reason)
{
    const QString trimmed = reason.trimmed();
    // A reason of only white space adds nothing, not even the separator.
    if (trimmed.isEmpty())
        return text;
    const auto translate = g_reasonTranslator.load();
    return text + QStringLiteral(" - ") + (translate ? translate(trimmed) : trimmed);
}

void SetReasonTranslator(QString (*translate)(const QString& reason))
{
    g_reasonTranslator.store(translate);
}
