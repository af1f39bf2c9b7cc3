// A front-end's controls, as a double: records every setter call as "Name value".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/viewmirror.h"

namespace brelvia::test {

// Every setter turns its argument into text and appends one entry to `calls` through Add, so a
// test compares strings in call order. No control state is kept: showing the same value twice
// leaves two entries.
class TFakeViewControls : public IViewControls {
public:
    std::vector<std::string> calls;

    // The second list is dropped, so no entry shows it. Items A and B give "Ports A,B"; an empty
    // list gives "Ports " with its trailing space.
    void ShowPorts(const std::vector<std::string>& items,
                   const std::vector<std::string>&) override {
        std::string all;
        for (const auto& i : items) all += (all.empty() ? "" : ",") + i;
        Add("Ports", all);
    }
    void ShowPortIndex(int i) override { Add("PortIndex", i); }
    // A bool promotes to int and takes the int overload of Add, so on reads "Rts 1" and off "Rts
    // 0".
    void ShowRtsChosen(bool on) override { Add("Rts", on); }
    void ShowDtrChosen(bool on) override { Add("Dtr", on); }
    void ShowHotKeyIndex(int row) override { Add("HotKey", row); }
    void ShowLearnedKey(const std::string& name) override { Add("LearnedKey", name); }
    void ShowMinimizeOnStart(bool on) override { Add("MinimizeOnStart", on); }
    void ShowVoxOn(bool on) override { Add("Vox", on); }
    void ShowSensitivity(int v) override { Add("Sensitivity", v); }
    void ShowDelayLevel(int v) override { Add("Delay", v); }
    void ShowMicLevel(int level) override { Add("MicLevel", level); }
    void ShowPttCaption(const std::string& caption) override { Add("Caption", caption); }
    void ShowIndicatorColor(TColor c) override { Add("Colour", static_cast<int>(c)); }
    void ShowTrayImage(int index) override { Add("Tray", index); }
    void ShowHoldToTalk(bool on) override { Add("HoldToTalk", on); }
    void ShowTxTimeout(int seconds) override { Add("TxTimeout", seconds); }
    void ShowMicrophones(const TWaveInDevices& inputs, const std::string& chosen) override {
        std::string all;
        for (const auto& i : inputs.inputs) all += (all.empty() ? "" : ",") + i.name;
        Add("Microphones", all + " chosen " + chosen);
    }
    void ShowMicHeard(const std::string& text) override { Add("MicHeard", text); }
    void ShowHotKeyNote(const std::string& text) override { Add("HotKeyNote", text); }
    void ShowTrayMessage(const std::string& text) override { Add("TrayMessage", text); }
    // The control's number joins the name without a space: control 2 switched off gives "Enabled2
    // 0". Renumbering TControl therefore changes the recorded text.
    void ShowEnabled(TControl c, bool on) override {
        Add("Enabled" + std::to_string(static_cast<int>(c)), on);
    }

    // Empties `calls` as it returns them, so the next Take holds only what came after this one.
    std::vector<std::string> Take() { return std::exchange(calls, {}); }

private:
    void Add(const std::string& name, const std::string& value) {
        calls.push_back(name + " " + value);
    }
    void Add(const std::string& name, int value) { Add(name, std::to_string(value)); }
};

}  // namespace brelvia::test
