// The toolkit's file chooser completes the name field while it is typed in, and before that
// makes a relative name absolute against the working directory, putting the cursor back at the
// start of the field: the next key then lands in front of the path ("x" becomes "/run/x", then
// "y/run/x"). Its handler also changes the listed directory whenever the text names another
// one, rewriting the field under the cursor while a full path is typed. So the name field gets
// a handler of ours in front of the chooser's: a relative name is anchored in the listed
// directory with the cursor where it was, and the chooser's own handler (completion, and on
// Enter the change of directory or the choice) runs only for a name straight inside the listed
// directory, or on Enter. The chooser also expands a ~ or a $ wherever it stands in the name (the
// word after it taken as a user's or a variable's name) and then selects the whole field, so a
// name that holds one, other than the home folder's "~" or "~/...", never reaches its handler:
// Enter takes such a name as it stands.
#include "gui/file_dialog.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Group.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>
#include <FL/fl_utf8.h>

#include "control/files.h"
#include "gui/board_logic.h"

namespace {

Fl_File_Chooser* chooser = nullptr;
Fl_Callback* chooser_name_cb = nullptr;  // the chooser's own handler of its name field
void* chooser_name_data = nullptr;

// The first name field among the widgets of group and its groups.
Fl_File_Input* find_name_field(Fl_Group* group) {
  for (int i = 0; i < group->children(); i++) {
    Fl_Widget* w = group->child(i);
    if (Fl_File_Input* in = dynamic_cast<Fl_File_Input*>(w)) return in;
    if (Fl_Group* g = w->as_group())
      if (Fl_File_Input* in = find_name_field(g)) return in;
  }
  return nullptr;
}

// Enter on a name the chooser is not to see, done as the chooser does it: a folder is listed, and
// a file is chosen (for Load Game, one that exists).
void take_name_as_typed(const std::string& path) {
  if (fl_filename_isdir(path.c_str())) {
    chooser->directory(path.c_str());
    return;
  }
  if (!(chooser->type() & Fl_File_Chooser::CREATE) && fl_access(path.c_str(), 0) != 0) {
    fl_alert("%s", Fl_File_Chooser::existing_file_label);
    return;
  }
  chooser->hide();
}

void typed_name_cb(Fl_Widget* w, void* data) {
  Fl_File_Input* in = static_cast<Fl_File_Input*>(w);
  const char* dir = chooser->directory();
  const chooser_name n =
      anchor_chooser_name(dir ? dir : "", in->value() ? in->value() : "", in->position(), in->mark());
  if (n.text != (in->value() ? in->value() : "")) {
    in->value(n.text.c_str());
    in->position(n.position, n.mark);
  }
  const int key = Fl::event_key();
  const bool enter = (Fl::event() == FL_KEYBOARD || Fl::event() == FL_SHORTCUT) &&
                     (key == FL_Enter || key == FL_KP_Enter);
  if (n.as_typed) {
    if (enter) take_name_as_typed(n.text);
    return;
  }
  if (enter || n.in_directory) chooser_name_cb(w, data);
}

// Makes the chooser on first use and puts our handler in front of its name field's.
Fl_File_Chooser* the_chooser(const char* directory, const char* pattern, int type, const char* title) {
  if (chooser) return chooser;
  chooser = new Fl_File_Chooser(directory, pattern, type, title);
  Fl_Window* window = chooser->previewButton->window();
  Fl_File_Input* field = window ? find_name_field(window) : nullptr;
  if (field) {
    chooser_name_cb = field->callback();
    chooser_name_data = field->user_data();
    field->callback(typed_name_cb, chooser_name_data);
  }
  return chooser;
}

}  // namespace

std::string choose_file(const char* title, const char* pattern, const std::string& start, bool create) {
  const size_t slash = last_path_separator(start);
  const std::string directory = slash == std::string::npos ? "." : start.substr(0, slash + 1);
  const int type = create ? Fl_File_Chooser::CREATE : Fl_File_Chooser::SINGLE;
  Fl_File_Chooser* fc = the_chooser(directory.c_str(), pattern, type, title);
  fc->type(type);
  fc->filter(pattern);
  fc->label(title);
  fc->value(start.c_str());
  fc->show();
  while (fc->shown()) Fl::wait();
  const char* chosen = fc->count() ? fc->value() : nullptr;
  return chosen ? chosen : "";
}
