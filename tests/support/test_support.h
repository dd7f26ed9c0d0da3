// Shared by the console tests: a temporary folder, environment overrides and a tiny window
// system that answers the work area and records the fonts made.
#ifndef ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_
#define ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/window.h"

namespace zftest {

// A fresh folder, removed with everything in it at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zf-settings-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  // Writes `content` byte for byte, making the folders on the way.
  std::string Write(const std::string& name, const std::string& content) const {
    std::string file = *this / name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file, std::ios::binary) << content;
    return file;
  }

 private:
  std::string path_;
};

// Sets (or, with nullopt, removes) environment variables; the old values come back at the end.
class ScopedEnv {
 public:
  void Set(const std::string& name, std::optional<std::string> value) {
    if (!saved_.count(name)) {
      const char* old = getenv(name.c_str());
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name.c_str(), value->c_str(), 1);
    } else {
      unsetenv(name.c_str());
    }
  }
  ~ScopedEnv() {
    for (auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// Only the work area and the fonts mean anything here.
class WorkAreaWindowSystem : public platform::WindowSystem {
 public:
  platform::Rect work_area{0, 0, 1024, 734};
  std::vector<platform::FontSpec> fonts_created;
  std::vector<platform::FontHandle> fonts_deleted;

  platform::WindowHandle CreateMainWindow(const std::string&, int, int,
                                          platform::WindowProc) override {
    return 1;
  }
  void ShowMainWindow(platform::WindowHandle, bool) override {}
  void DestroyMainWindow(platform::WindowHandle) override {}
  void SetWindowProc(platform::WindowHandle, platform::WindowProc) override {}
  void SetWindowTitle(platform::WindowHandle, const std::string&) override {}
  platform::Rect GetWindowRect(platform::WindowHandle) override { return {}; }
  bool IsActiveWindow(platform::WindowHandle) override { return true; }
  bool HasFocus(platform::WindowHandle) override { return true; }
  int GetSystemMetric(platform::Metric) override { return 0; }
  platform::Rect GetWorkArea() override { return work_area; }
  void PostMessage(platform::WindowHandle, uint32_t, platform::WParam, platform::LParam) override {}
  void PostQuitMessage(int) override {}
  bool PeekMessage(platform::Message*, platform::WindowHandle) override { return false; }
  void WaitMessage() override {}
  platform::LResult DispatchMessage(const platform::Message&) override { return 0; }
  platform::LResult DefWindowProc(platform::WindowHandle, uint32_t, platform::WParam,
                                  platform::LParam) override {
    return 0;
  }
  bool IsKeyDown(uint8_t) override { return false; }
  bool IsAnyMouseButtonDown() override { return false; }
  platform::FontHandle CreateFont(const platform::FontSpec& font) override {
    fonts_created.push_back(font);
    return static_cast<platform::FontHandle>(fonts_created.size());
  }
  void DeleteFont(platform::FontHandle font) override { fonts_deleted.push_back(font); }
  platform::TextMetrics GetTextMetrics(platform::FontHandle) override { return {}; }
  void DrawText(platform::WindowHandle, platform::FontHandle, int, int, const uint8_t*, size_t,
                platform::RgbColor, platform::RgbColor) override {}
  void FillRect(platform::WindowHandle, const platform::Rect&, platform::RgbColor) override {}
  void CopyRect(platform::WindowHandle, const platform::Rect&, int, int) override {}
  void StretchCopy(platform::WindowHandle, const platform::Rect&, const platform::Rect&) override {}
  void InvalidateRect(platform::WindowHandle, const platform::Rect*) override {}
  void UpdateWindow(platform::WindowHandle) override {}
  platform::Rect BeginPaint(platform::WindowHandle) override { return {}; }
  void EndPaint(platform::WindowHandle) override {}
  void CreateCaret(platform::WindowHandle, int, int) override {}
  void SetCaretPos(int, int) override {}
  void ShowCaret() override {}
  void DestroyCaret() override {}
  bool SetClipboardText(const std::string&) override { return true; }
  std::string GetClipboardText() override { return {}; }
  void MessageBeep() override {}
};

}  // namespace zftest

#endif  // ZENTAFLUX_TESTS_SUPPORT_TEST_SUPPORT_H_
