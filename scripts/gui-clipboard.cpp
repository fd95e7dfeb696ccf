// Prints the text of the X clipboard and ends, with status 1 when no text came within five
// seconds. scripts/gui-xvfb-test.sh builds it to read what the board window's Search Output
// window holds (copied there with a click, Ctrl+A and Ctrl+C).
#include <cstdio>

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace {

bool received = false;

class paste_sink : public Fl_Widget {
 public:
  paste_sink() : Fl_Widget(0, 0, 1, 1) {}
  void draw() override {}
  int handle(int event) override {
    if (event != FL_PASTE) return 0;
    std::fwrite(Fl::event_text(), 1, size_t(Fl::event_length()), stdout);
    received = true;
    return 1;
  }
};

}  // namespace

int main() {
  Fl_Window window(1200, 0, 1, 1, "clipboard");
  paste_sink sink;
  window.end();
  window.show();
  Fl::paste(sink, 1);
  for (int i = 0; i < 50 && !received; i++) Fl::wait(0.1);
  return received ? 0 : 1;
}
