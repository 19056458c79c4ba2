#pragma once
// A label for one line of text that may be longer than its room, such as
// a path: what does not fit is left out in the middle, so that the start
// and the end (a file's name, a time in it) stay readable, and the tip
// shows the whole text. text() is always the whole text.
#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The text as it shows in the label's room now.
    QString shownText() const;
    // Sets the text and the tip that shows it whole.
    void setWholeText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
