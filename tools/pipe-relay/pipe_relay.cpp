// pipe-relay PROGRAM [ARGUMENTS...]: starts PROGRAM with its standard input and output on
// anonymous pipes of its own, the way a Windows chess interface starts an engine, relays this
// program's standard input to it and its output to this program's standard output, and ends with
// its exit code. With it the engine's input probe meets real Windows pipes even when this relay
// itself reads from a pipe that the probe cannot look into (a POSIX pipe under wine).
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE to_child = nullptr;  // our end of the program's standard input

// Copies our standard input to the program until it ends, then closes the program's input.
DWORD WINAPI relay_input(void*) {
  HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  char buf[4096];
  DWORD got = 0, put = 0;
  while (ReadFile(in, buf, sizeof buf, &got, nullptr) && got > 0)
    if (!WriteFile(to_child, buf, got, &put, nullptr)) break;
  CloseHandle(to_child);
  return 0;
}

// One argument quoted for the program's command line, so that it reads back unchanged.
std::string quoted(const char* arg) {
  std::string out = "\"";
  size_t slashes = 0;
  for (const char* p = arg; *p; ++p) {
    if (*p == '\\') {
      ++slashes;
      continue;
    }
    out.append(*p == '"' ? 2 * slashes + 1 : slashes, '\\');
    slashes = 0;
    out += *p;
  }
  out.append(2 * slashes, '\\');
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: pipe-relay PROGRAM [ARGUMENTS...]\n");
    return 2;
  }
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  HANDLE child_in = nullptr, child_out = nullptr, from_child = nullptr;
  if (!CreatePipe(&child_in, &to_child, &inherit, 0) ||
      !CreatePipe(&from_child, &child_out, &inherit, 0)) {
    std::fprintf(stderr, "pipe-relay: cannot make pipes\n");
    return 2;
  }
  SetHandleInformation(to_child, HANDLE_FLAG_INHERIT, 0);
  SetHandleInformation(from_child, HANDLE_FLAG_INHERIT, 0);

  std::string command = quoted(argv[1]);
  for (int i = 2; i < argc; ++i) command += " " + quoted(argv[i]);
  STARTUPINFOA start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = child_in;
  start.hStdOutput = child_out;
  start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION child{};
  if (!CreateProcessA(argv[1], &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start,
                      &child)) {
    std::fprintf(stderr, "pipe-relay: cannot start %s\n", argv[1]);
    return 2;
  }
  CloseHandle(child_in);
  CloseHandle(child_out);
  CloseHandle(child.hThread);
  CreateThread(nullptr, 0, relay_input, nullptr, 0, nullptr);

  HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  char buf[4096];
  DWORD got = 0, put = 0;
  while (ReadFile(from_child, buf, sizeof buf, &got, nullptr) && got > 0)
    WriteFile(out, buf, got, &put, nullptr);
  WaitForSingleObject(child.hProcess, INFINITE);
  DWORD code = 1;
  GetExitCodeProcess(child.hProcess, &code);
  ExitProcess(code);
}
