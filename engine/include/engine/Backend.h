#pragma once
// What a platform backend gives the engine: a screen, events, drawing and pacing.
// Headless: fixed screen, no drawing. Desktop: an SDL2 window with OpenGL ES 3.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Screen.h"

namespace engine {

class Engine;

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;
    virtual bool IsHeadless() const = 0;
    /// Screen size in pixels.
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;
    /// Reads platform events into the input state; returns false when the user asked to quit.
    virtual bool PollEvents() = 0;
    /// Seconds the last PollEvents held the frame loop (a window in the background), so that
    /// the frame after does not count them as play time.
    virtual double TakeHeldSeconds() { return 0; }
    /// Draws the frame: cameras, image effects, UI canvases, the immediate-mode pass.
    virtual void Render(Engine& engine) = 0;
    /// Shows the frame and waits for the next one at the target frame rate.
    virtual void Present(int targetFrameRate) = 0;
    /// The frame drawn last, RGBA with row 0 at the top; false when nothing is drawn.
    virtual bool ReadFramePixels(int& width, int& height, std::vector<uint8_t>& rgba) {
        (void)width, (void)height, (void)rgba;
        return false;
    }
    /// Why the backend cannot go on (a window that opened in the background failed); empty
    /// while it can. A failed backend asks to quit at its next PollEvents.
    virtual std::string_view Failure() const { return {}; }
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int width = 1280, int height = 720) : m_width(width), m_height(height) {}
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }
    int ScreenWidth() const override { return m_width; }
    int ScreenHeight() const override { return m_height; }
    bool PollEvents() override { return true; }
    void Render(Engine&) override {}
    void Present(int) override {}
    /// Stands in for a window resized by the user.
    void SetScreenSize(int width, int height) {
        if (width == m_width && height == m_height) return;
        m_width = width;
        m_height = height;
        Screen::NotifyResized(width, height);
    }

private:
    int m_width, m_height;
};

}  // namespace engine
