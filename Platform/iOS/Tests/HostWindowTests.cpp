// The host window on SDL's offscreen driver: frames presented from a layer of the key window reach it
// scaled to its size, and the presenting context stays current; frames of other layers do not. Clicks, fingers, keys and text reach the views.

#include "Metal/MTLDescriptors.h"
#include "Tests/Support/GLDriver.h"
#include "Tests/Support/MetalTestDevice.h"
#include "iOS/EAGLContext.h"
#include "iOS/HostWindow.h"
#include "iOS/KeyCommand.h"
#include "iOS/MetalLayer.h"
#include "iOS/RunLoop.h"
#include "iOS/TextInput.h"
#include "iOS/Touch.h"
#include "iOS/View.h"

#include <SDL2/SDL.h>

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Draws one frame of a plain colour into the view's layer and presents it. The given context must
// already be current, as the GL calls act on whichever one is. A failed ASSERT leaves this helper
// alone, not the test that called it.
void ClearAndPresent(ios::EAGLContext& context, ios::View& view, float r, float g, float b)
{
    GLuint renderbuffer = 0, framebuffer = 0;
    glGenRenderbuffers(1, &renderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    // Takes the storage from the layer, in place of glRenderbufferStorage; this is what ties the
    // later present to the view.
    ASSERT_TRUE(context.renderbufferStorage(GL_RENDERBUFFER, &view.layer()));
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(context.presentRenderbuffer(GL_RENDERBUFFER));
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(1, &renderbuffer);
}
} // namespace

TEST(HostWindow, PresentedFramesOfTheKeyWindowsLayersReachTheWindow)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));
    int width = 0, height = 0;
    ios::HostWindow::GetSize(width, height);
    EXPECT_EQ(375, width);
    EXPECT_EQ(667, height);
    std::unique_ptr<ios::EAGLContext> context(ios::EAGLContext::Create(ios::kEAGLRenderingAPIOpenGLES3));
    ASSERT_NE(nullptr, context);
    KeepGLDriverLoaded();
    ASSERT_TRUE(ios::EAGLContext::setCurrentContext(context.get()));
    {
        ios::Window window(ios::Rect{0.0, 0.0, 375.0, 667.0});
        ios::View view(ios::Rect{0.0, 0.0, 375.0, 667.0});
        // Two pixels to a point make the frame 750 by 1334 pixels for a window of 375 by 667, so
        // presenting has to scale it by half.
        view.setContentScaleFactor(2.0);
        window.addSubview(&view);
        // Not the key window yet: nothing reaches the host's window.
        ClearAndPresent(*context, view, 1.0f, 0.0f, 0.0f);
        EXPECT_EQ(0u, ios::HostWindow::PresentedCount());
        window.makeKeyAndVisible();
        GLuint texture = 0;
        glGenTextures(1, &texture);
        // The texture serves as a mark of this context. It must be bound once, or glIsTexture
        // would deny it below even with the right context current.
        glBindTexture(GL_TEXTURE_2D, texture);
        ClearAndPresent(*context, view, 0.2f, 0.4f, 0.6f);
        EXPECT_EQ(1u, ios::HostWindow::PresentedCount());
        // The window's own drawing leaves the context the frames came from current, its state untouched.
        EXPECT_TRUE(glIsTexture(texture));
        // Starts at -1 so that a query that wrote nothing could not pass for 0, which is GL's
        // default for this setting.
        GLint rowLength = -1;
        glGetIntegerv(GL_UNPACK_ROW_LENGTH, &rowLength);
        EXPECT_EQ(0, rowLength);
        glDeleteTextures(1, &texture);
        std::array<uint8_t, 4> pixel = {};
        // Opposite corners, so a frame that was not scaled to fill the window would show. The
        // channels are the cleared fractions times 255: 0.2 gives 51, 0.4 gives 102 and 0.6 gives
        // 153.
        for (const auto& point : {std::array<int, 2>{0, 0}, std::array<int, 2>{374, 666}})
        {
            ASSERT_TRUE(ios::HostWindow::ReadPixel(point[0], point[1], pixel.data()));
            EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 255}), pixel);
        }
        // Columns run from 0 to 374, so 375 is the first one outside and the read must be refused.
        EXPECT_FALSE(ios::HostWindow::ReadPixel(375, 0, pixel.data()));
        // The view is destroyed before the window, being declared after it, and so is taken out
        // first.
        view.removeFromSuperview();
    }
    ios::EAGLContext::setCurrentContext(nullptr);
    context.reset();
    ios::HostWindow::Close();
    EXPECT_FALSE(ios::HostWindow::IsOpen());
}

// A drawable of a Metal layer that backs a view of the key window reaches the window with what its command
// buffer ran into it (here a pass's clear), once the main queue turns; a layer of no shown view stays unseen.
TEST(HostWindow, APresentedMetalDrawableReachesTheWindowWithWhatItsPassCleared)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));
    {
        // Declared first in the block and so destroyed last: the device outlives the layer and the
        // drawables made from it.
        MetalTestDevice metal;
        CAMetalLayer* layer = CAMetalLayer::Make();
        layer->setDevice(metal.device());
        layer->setFramebufferOnly(true);
        // Twice the window's size in both directions, so this path has to scale the frame as well.
        layer->setDrawableSize(CGSize{750.0, 1334.0});
        ios::Window window(ios::Rect{0.0, 0.0, 375.0, 667.0});
        ios::View view(ios::Rect{0.0, 0.0, 375.0, 667.0});
        view.setMetalLayer(layer);
        // Gives up the reference that Make returned. The view holds the layer from here on, which
        // keeps the plain pointer usable in the lambda below until setMetalLayer(nullptr).
        layer->release();
        window.addSubview(&view);
        // Runs one frame through a command buffer and then lets the main loop deliver it. Only red
        // varies, so the two calls give different colours.
        const auto clearAndPresent = [&](double red)
        {
            CAMetalDrawable* drawable = layer->nextDrawable();
            ASSERT_NE(nullptr, drawable);
            MTLRenderPassDescriptor* pass = MTLRenderPassDescriptor::renderPassDescriptor();
            MTLRenderPassColorAttachmentDescriptor* color = pass->colorAttachments()->objectAtIndexedSubscript(0);
            color->setTexture(drawable->texture());
            color->setLoadAction(MTLLoadActionClear);
            color->setClearColor(MTLClearColor{red, 0.4, 0.6, 1.0});
            color->setStoreAction(MTLStoreActionStore);
            MTLCommandBuffer* commandBuffer = metal.queue()->commandBuffer();
            // No draw is encoded: the clear on load is all the pass does, and the store action
            // keeps its result in the drawable's texture.
            commandBuffer->renderCommandEncoderWithDescriptor(pass)->endEncoding();
            // The present has to be recorded before commit, since a committed command buffer takes
            // no more work.
            commandBuffer->presentDrawable(drawable);
            commandBuffer->commit();
            commandBuffer->waitUntilCompleted();
            // The frame is delivered on the main queue, so waiting for the command buffer is not
            // enough; without this turn the presented count would not have moved yet.
            ios::RunLoop::Main().RunOnce(0.0);
        };
        // Not the key window yet: nothing reaches the host's window.
        clearAndPresent(1.0);
        EXPECT_EQ(0u, ios::HostWindow::PresentedCount());
        window.makeKeyAndVisible();
        clearAndPresent(0.2);
        EXPECT_EQ(1u, ios::HostWindow::PresentedCount());
        std::array<uint8_t, 4> pixel = {};
        for (const auto& point : {std::array<int, 2>{0, 0}, std::array<int, 2>{374, 666}})
        {
            ASSERT_TRUE(ios::HostWindow::ReadPixel(point[0], point[1], pixel.data()));
            EXPECT_EQ((std::array<uint8_t, 4>{51, 102, 153, 255}), pixel);
        }
        // Ends the view's hold on the layer while the device still exists.
        view.setMetalLayer(nullptr);
        view.removeFromSuperview();
    }
    ios::HostWindow::Close();
}

namespace
{
// Writes down the touches and key commands that reach it.
class InputRecordingView : public ios::View
{
public:
    using ios::View::View;
    void touchesBegan(const ios::TouchSet& touches, const ios::Event& event) override { Note("began", touches, event); }
    void touchesMoved(const ios::TouchSet& touches, const ios::Event& event) override { Note("moved", touches, event); }
    void touchesEnded(const ios::TouchSet& touches, const ios::Event& event) override { Note("ended", touches, event); }
    // Hands out a pointer to the view's own list, which is valid as long as the view is.
    const std::vector<ios::KeyCommand>* keyCommands() override { return &m_Commands; }
    void handleKeyCommand(const ios::KeyCommand& command) override
    {
        calls.push_back("key " + ios::Utf8FromUtf16(command.input()) + " " + std::to_string(command.modifierFlags()));
    }

    std::vector<std::string> calls;

private:
    // Writes the first touch's place in this view's coordinates, cut to whole numbers, so 187.5
    // becomes 187. The count is of all touches in the event, not just those that changed: a finger
    // lifting while the mouse button is held is noted as "of 2".
    void Note(const char* what, const ios::TouchSet& touches, const ios::Event& event)
    {
        const ios::Point p = touches.touches[0]->locationInView(this);
        calls.push_back(std::string(what) + " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + " of " +
                        std::to_string(event.allTouches.count));
    }
    // A key reaches handleKeyCommand by matching one of these, modifiers included. The flags
    // appear in the log as decimal numbers: 131072 for Shift and 2097152 for the numeric pad.
    std::vector<ios::KeyCommand> m_Commands{ios::KeyCommand(u"a", 0), ios::KeyCommand(u"A", ios::kKeyModifierShift),
                                            ios::KeyCommand(u"5", ios::kKeyModifierNumericPad)};
};

// SDL copies the event into its queue, so the caller can change and push the same variable again.
void Push(SDL_Event event)
{
    SDL_PushEvent(&event);
}
} // namespace

TEST(HostWindow, ClicksFingersKeysAndTextReachTheViewsAsTheSystemWould)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva test"));
    {
        ios::Window window(ios::Rect{0.0, 0.0, 375.0, 667.0});
        InputRecordingView view(ios::Rect{0.0, 0.0, 375.0, 300.0});
        // With a height of 300 around y 350 the view spans 200 to 500; window positions therefore
        // lose 200 in y on their way into the log.
        view.setCenter(ios::Point{187.5, 350.0}); // from y 200
        window.addSubview(&view);
        window.makeKeyAndVisible();
        const uint32_t id = ios::HostWindow::WindowID();

        SDL_Event e = {};
        // The window position 30,250 becomes 30,50 in the view.
        e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 10, id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 30, 250};
        Push(e);
        e.motion = SDL_MouseMotionEvent{SDL_MOUSEMOTION, 20, id, 0, SDL_BUTTON_LMASK, 40, 260, 10, 10};
        Push(e);
        // SDL gives finger positions as fractions of the window: half of 375 by 667 is
        // 187.5,333.5, which is 187.5,133.5 in the view and is logged as 187,133. The mouse button
        // is still down, so this is the second touch.
        e.tfinger = SDL_TouchFingerEvent{SDL_FINGERDOWN, 25, 1, 7, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, id};
        Push(e);
        // Only the type changes; the finger id stays the same, so this lifts the finger that just
        // went down.
        e.tfinger.type = SDL_FINGERUP;
        Push(e);
        e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 30, id, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, 40, 260};
        Push(e);
        // At y 100 the press misses the view and adds nothing to its log. The button stays down
        // until the end of the test.
        e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONDOWN, 40, id, 0, SDL_BUTTON_LEFT, SDL_PRESSED, 1, 0, 30, 100};
        Push(e); // above the view: the window itself
        e.key = SDL_KeyboardEvent{SDL_KEYDOWN, 50, id, SDL_PRESSED,
                                  0,           0,  0,  SDL_Keysym{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0}};
        Push(e);
        // The key symbol is still the lower-case one; Shift alone has to select the "A" command.
        e.key.keysym.mod = KMOD_LSHIFT;
        Push(e);
        // No modifier is set here: the numeric pad flag has to come from the key itself.
        e.key.keysym = SDL_Keysym{SDL_SCANCODE_KP_5, SDLK_KP_5, KMOD_NONE, 0};
        Push(e);
        // Nothing has been delivered up to now. One call works through the queue in the order of
        // the pushes, which the expected list relies on.
        ios::HostWindow::PollEvents();
        EXPECT_EQ((std::vector<std::string>{"began 30,50 of 1", "moved 40,60 of 1", "began 187,133 of 2",
                                            "ended 187,133 of 2", "ended 40,60 of 1", "key a 0", "key A 131072",
                                            "key 5 2097152"}),
                  view.calls);

        // Typed text goes to the editor that is first responder, not to key commands.
        ios::TextField field(ios::Rect{0.0, 0.0, 100.0, 30.0});
        window.addSubview(&field);
        ASSERT_TRUE(field.becomeFirstResponder());
        // The text is UTF-8: "h" followed by one accented letter that takes two bytes.
        e.text = SDL_TextInputEvent{SDL_TEXTINPUT, 60, id, "h\xc3\xa9"};
        Push(e);
        e.key = SDL_KeyboardEvent{SDL_KEYDOWN, 70, id, SDL_PRESSED,
                                  0,           0,  0,  SDL_Keysym{SDL_SCANCODE_A, SDLK_a, KMOD_NONE, 0}};
        Push(e);
        // Backspace must remove the accented letter as a whole, which leaves "h". The key press
        // before it adds no letter, since typed text arrives as text events.
        e.key.keysym = SDL_Keysym{SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, 0};
        Push(e);
        ios::HostWindow::PollEvents();
        EXPECT_EQ(u"h", field.text());
        // Still the eight calls from before: the "a" key matched a command of the view, but the
        // editor had the focus.
        EXPECT_EQ(8u, view.calls.size());
        // The button still held over the window goes up before the window goes.
        e.button = SDL_MouseButtonEvent{SDL_MOUSEBUTTONUP, 80, id, 0, SDL_BUTTON_LEFT, SDL_RELEASED, 1, 0, 30, 100};
        Push(e);
        ios::HostWindow::PollEvents();
        field.resignFirstResponder();
        field.removeFromSuperview();
        view.removeFromSuperview();
    }
    ios::HostWindow::Close();
}
