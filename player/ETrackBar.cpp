/*
 * Implements the track bar. The constructor turns a vertical slider the other way up and forwards
 * QSlider's sliderMoved and sliderReleased signals to the OnTrack and OnEndTrack hooks.
 * IsPointOnThumb asks the current style where the handle is drawn, and mousePressEvent uses it to
 * send left presses beside the thumb to OnMouseDown instead of the slider. PositionAt is a pure
 * helper that maps a press coordinate to a value.
 */
#include "player/ETrackBar.h"

#include <QCursor>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <cmath>

TETrackBar::TETrackBar(Qt::Orientation orientation, QWidget* parent) : QSlider(orientation, parent)
{
    // Both flags are needed: appearance alone would draw the minimum at the top while keys and
    // wheel still moved the thumb the old way.
    if (orientation == Qt::Vertical) {
        setInvertedAppearance(true);
        setInvertedControls(true);
    }
    // The hooks are checked at each emission, so they may be assigned after construction.
    connect(this, &QSlider::sliderMoved, this, [this] {
        if (OnTrack)
            OnTrack();
    });
    connect(this, &QSlider::sliderReleased, this, [this] {
        if (OnEndTrack)
            OnEndTrack();
    });
}

bool TETrackBar::IsPointOnThumb(const QPoint& pos) const
{
    QStyleOptionSlider option;
    // The option carries the current value, range and size, so the handle rectangle matches the
    // painted thumb.
    initStyleOption(&option);
    const QRect thumb = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
    return thumb.contains(pos);
}

bool TETrackBar::IsMouseOnThumb() const
{
    return IsPointOnThumb(mapFromGlobal(QCursor::pos()));
}

int TETrackBar::PositionAt(int x, int width, int max)
{
    if (max <= 0)
        return 0;
    // Example: width 136 gives span 136 - 36 = 100; x 68 with max 200 gives (68 - 18) * 2 = 100.
    const double span = double(width) - 2.0 * ThumbLength;
    double position;
    // Example: width 30 gives span -6; x 10 lies left of the middle and answers 0, while x 20
    // answers max.
    if (span <= 0)
        position = x * 2 < width ? 0.0 : double(max);
    else
        position = std::nearbyint((double(x) - ThumbLength) * (double(max) / span));
    if (position < 0)
        return 0;
    if (position > max)
        return max;
    return int(position);
}

void TETrackBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Presses on the thumb, with another button, or with no hook set go on to QSlider, so dragging
    // still works.
    if (OnMouseDown && event->button() == Qt::LeftButton && !IsPointOnThumb(pos)) {
        event->accept();
        OnMouseDown(pos);
        return;
    }
    QSlider::mousePressEvent(event);
}
