// Streams that a settings file can turn out to be: one that never ends (a link to /dev/zero or
// /dev/urandom) and one whose reading fails after some text (a folder in the file's place, a
// failing disk), whose buffer throws as the standard file buffer does.
#ifndef CORVANE_TESTS_CONTROL_ODD_STREAMS_H
#define CORVANE_TESTS_CONTROL_ODD_STREAMS_H

#include <ios>
#include <streambuf>
#include <string>

// Repeats text for ever; counts the characters handed out.
class endless_buf : public std::streambuf {
 public:
  explicit endless_buf(std::string text) : text_(std::move(text)) {}
  long long handed_out() const { return handed_out_; }

 protected:
  int_type underflow() override {
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
    handed_out_ += static_cast<long long>(text_.size());
    return traits_type::to_int_type(text_[0]);
  }

 private:
  std::string text_;
  long long handed_out_ = 0;
};

// Hands out text, then throws on the next read.
class failing_buf : public std::streambuf {
 public:
  explicit failing_buf(std::string text) : text_(std::move(text)) {
    setg(&text_[0], &text_[0], &text_[0] + text_.size());
  }

 protected:
  int_type underflow() override { throw std::ios_base::failure("error reading the file"); }

 private:
  std::string text_;
};

#endif
