// A C++ program linked the compiler's default way, not statically: it imports libstdc++-6.dll and
// libgcc's DLL, which no Windows has.
#include <iostream>
#include <string>

int main(int argc, char** argv) {
  std::string name = argc > 0 ? argv[0] : "";
  std::cout << name << '\n';
  return static_cast<int>(name.size());
}
