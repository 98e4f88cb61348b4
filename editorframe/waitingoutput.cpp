#include "editorframe/waitingoutput.h"

#include <algorithm>

namespace shared {

namespace {
// A consumed start is dropped once it is this long and half the whole: each character is moved
// at most once more on average, however the output is taken.
constexpr int kCompactAfter = 256 * 1024;
} // namespace

WaitingOutput::WaitingOutput(int longestParagraph)
    : m_longestParagraph(longestParagraph)
{
}

bool WaitingOutput::append(const QString &text, int maxParagraphs)
{
    // Characters go in in runs; a carriage return that goes back over its line ends a run.
    int runStart = 0;
    const auto appendRun = [this, &text, &runStart](int end) {
        m_text.append(text.constData() + runStart, end - runStart);
        runStart = end;
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (m_returnLast) {
            m_returnLast = false;
            if (c != QLatin1Char('\n')) {
                appendRun(i);
                eraseLine();
            }
        }
        const int position = m_text.size() + i - runStart;
        if (c == QLatin1Char('\r')) {
            m_returnLast = true;
        } else if (c == QLatin1Char('\n')) {
            if (!m_lineOpen) {
                beginParagraph(position); // an empty line
            }
            m_lineOpen = false;
        } else if (!m_lineOpen) {
            beginParagraph(position);
            m_lineOpen = true;
            m_lineStart = position;
            m_paragraphLength = 1;
        } else {
            if (m_paragraphLength >= m_longestParagraph && !c.isLowSurrogate()) {
                beginParagraph(position);
                m_paragraphLength = 0;
            }
            ++m_paragraphLength;
        }
    }
    appendRun(text.size());
    if (int(m_paragraphs.size()) <= maxParagraphs) {
        return false;
    }
    const auto dropped = m_paragraphs.begin() + (m_paragraphs.size() - size_t(maxParagraphs));
    m_start = *dropped;
    m_paragraphs.erase(m_paragraphs.begin(), dropped);
    compact();
    return true;
}

// A carriage return not followed by a line feed: what the line holds so far goes, as the log
// does it, and the line starts again, still open.
void WaitingOutput::eraseLine()
{
    m_text.chop(1); // the carriage return
    if (!m_lineOpen) {
        return; // the log ignores it as well
    }
    if (m_lineStart >= m_start) {
        while (!m_paragraphs.empty() && m_paragraphs.back() > m_lineStart) {
            m_paragraphs.pop_back();
        }
        m_text.truncate(m_lineStart);
    } else {
        // The line began in the log: the log goes back over it.
        m_paragraphs.clear();
        m_text.truncate(m_start);
        m_text += QLatin1Char('\r');
        m_lineStart = m_text.size();
    }
    m_paragraphLength = 0;
}

QString WaitingOutput::take(int maxLength, bool final)
{
    int length = std::min(maxLength, size());
    if (length < size() && m_text.at(m_start + length - 1).isHighSurrogate()) {
        --length;
    }
    if (!final && length == size() && m_returnLast) {
        --length;
    }
    const QString taken = m_text.mid(m_start, length);
    m_start += length;
    if (final) {
        m_returnLast = false;
    }
    while (!m_paragraphs.empty() && m_paragraphs.front() < m_start) {
        m_paragraphs.pop_front();
    }
    compact();
    return taken;
}

void WaitingOutput::compact()
{
    if (m_start < kCompactAfter || m_start < m_text.size() / 2) {
        return;
    }
    m_text.remove(0, m_start);
    for (int &position : m_paragraphs) {
        position -= m_start;
    }
    m_lineStart -= m_start;
    m_start = 0;
}

} // namespace shared
