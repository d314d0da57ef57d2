#pragma once
// Stand-in for the platform's screens. The main screen is always there: 375 x 667 points at scale 2
// (750 x 1334 pixels), 60 refreshes a second, unless a test or the host sets another. More screens connect
// and disconnect (tests, hosts), each posting its notification with the screen as sender. Main thread only.

#include <memory>
#include <vector>

namespace ios
{
extern const char* const kScreenDidConnectNotification;
extern const char* const kScreenDidDisconnectNotification;

struct ScreenSize
{
    double width = 0.0;
    double height = 0.0;
};

struct ScreenShape
{
    double widthPoints = 375.0;
    double heightPoints = 667.0;
    double scale = 2.0;
    // Zero or not a number: the platform's answer for screens that do not say.
    double nativeScale = 2.0;
    int maximumFramesPerSecond = 60;
};

class Screen
{
public:
    explicit Screen(const ScreenShape& shape);

    static Screen* mainScreen();
    // The main screen first, then the others in connection order.
    static std::vector<Screen*> screens();
    // A new screen joins and its connection is posted; the list owns it.
    static Screen* Connect(const ScreenShape& shape);
    // The disconnection is posted, then the screen is gone.
    static void Disconnect(Screen* screen);
    // Back to the default main screen alone (tests); with a shape given, a main screen of that shape.
    static void ResetScreens(const ScreenShape& main = ScreenShape());

    // Bounds in points; the main screen's follow the interface orientation (landscape swaps them).
    ScreenSize bounds() const;
    // The point (0, 0) of the screen's interface-oriented coordinate space in its fixed (portrait) space.
    void originInFixedCoordinateSpace(double& x, double& y) const;
    double scale() const { return m_Shape.scale; }
    double nativeScale() const { return m_Shape.nativeScale; }
    int maximumFramesPerSecond() const { return m_Shape.maximumFramesPerSecond; }
    // Modes are in pixels; the preferred mode is the screen's full size.
    ScreenSize preferredMode() const
    {
        return {m_Shape.widthPoints * m_Shape.scale, m_Shape.heightPoints * m_Shape.scale};
    }
    ScreenSize currentMode() const { return m_CurrentMode; }
    void setCurrentMode(const ScreenSize& mode) { m_CurrentMode = mode; }
    // 2: no compensation.
    int overscanCompensation() const { return m_Overscan; }
    void setOverscanCompensation(int mode) { m_Overscan = mode; }

private:
    ScreenShape m_Shape;
    ScreenSize m_CurrentMode;
    int m_Overscan = 0;
};
} // namespace ios
