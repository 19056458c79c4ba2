#pragma once
// Keeps a window tall enough for its word-wrapped texts. Qt gives a window
// its layout's minimum height, which counts one line for a label that
// wraps, so a frame shown after the window opened, or a longer translation,
// would get too little height and its texts would be cut after a line or
// two. While installed on a window, each new layout of it makes the window
// as tall as its texts need at its width; the window never shrinks by it.
// Shared by the scheduler form and the window's dialogs.
#include <QObject>

class QWidget;

class WrappedTextsFit : public QObject
{
public:
    // Owned by the window.
    explicit WrappedTextsFit(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height the window's texts need at `width`, or 0 when none of its
    // texts wraps.
    int neededHeight(int width) const;
    // Makes the window that tall at least, at once.
    void fit();

    QWidget* m_window;
    bool m_fitting = false;
};
