#pragma once

#include <QSlider>
#include <functional>

class QMouseEvent;

// A track bar as the player's sliders need it: OnTrack while the user drags the thumb,
// OnEndTrack when a dragged thumb is let go (both after the slider has moved its thumb), and a
// hook for mouse presses beside the thumb.
//
// Direction: a vertical track bar has its minimum at the top and its maximum at the bottom,
// and the keys and the wheel move the thumb the way it is drawn (Qt's vertical slider is the
// other way up by default). A horizontal one runs from the left.
class TETrackBar : public QSlider {
    Q_OBJECT
public:
    // The thumb's length along the groove (pixels); the press formula counts with it.
    static constexpr int ThumbLength = 18;

    explicit TETrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    std::function<void()> OnTrack;
    std::function<void()> OnEndTrack;
    // A press of the left button beside the thumb. When assigned, it replaces the slider's own
    // page step, so the handler alone decides where the thumb goes.
    std::function<void(const QPoint& pos)> OnMouseDown;

    // The mouse cursor lies on the thumb.
    bool IsMouseOnThumb() const;
    // The point (in the control's coordinates) lies on the thumb.
    bool IsPointOnThumb(const QPoint& pos) const;
    // The position a press at x of a horizontal bar of this width stands for:
    // round((x - 18) * (max / (width - 36))), halves to even, within 0..max. Computed in floating
    // point; a bar too narrow for the formula answers by the side of its middle.
    static int PositionAt(int x, int width, int max);

protected:
    void mousePressEvent(QMouseEvent* event) override;
};
