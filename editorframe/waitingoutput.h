#pragma once

#include <QString>

#include <deque>

namespace shared {

/*!
 * Output read but not yet in the log. It keeps no more than the log can show: the paragraphs the
 * log would make of it are counted as it comes (a line per line feed, long lines cut as the log
 * cuts them, a line that a carriage return goes back over counted from there), and once there
 * are more than the log keeps, the oldest go. So a program that prints without end, with or
 * without line feeds, costs bounded memory, and its end is shown soon after it.
 */
class WaitingOutput
{
public:
    // Lines longer than longestParagraph are cut into paragraphs of that length, as the log does.
    explicit WaitingOutput(int longestParagraph);

    int size() const { return m_text.size() - m_start; }
    bool isEmpty() const { return size() == 0; }
    // Only a carriage return waits, which may be the first half of a line end.
    bool onlyReturnWaits() const { return size() == 1 && m_returnLast; }
    // The paragraphs that begin in the waiting output (one more may go on the log's open line).
    int paragraphCount() const { return int(m_paragraphs.size()); }

    // Appends text; true when the oldest output went to keep the bound, with the line that the
    // log has open.
    bool append(const QString &text, int maxParagraphs);
    // Takes up to maxLength characters from the start; a character's two halves stay together,
    // and unless final, a carriage return at the very end waits for what follows it.
    QString take(int maxLength, bool final);

private:
    void beginParagraph(int position) { m_paragraphs.push_back(position); }
    void eraseLine();
    void compact();

    int m_longestParagraph;
    QString m_text;
    int m_start = 0; // the characters before it have gone into the log
    // Where each paragraph that begins in the waiting output begins, oldest first.
    std::deque<int> m_paragraphs;
    // The line at the end: whether it has begun (in the log or here), where it begins here (before
    // m_start when it began in the log), and the length of its last paragraph.
    bool m_lineOpen = false;
    int m_lineStart = 0;
    int m_paragraphLength = 0;
    bool m_returnLast = false; // the last character is a carriage return whose meaning is open
};

} // namespace shared
