// A program of nothing but main(): linked with one library, its dynamic section lists the shared
// libraries that the library's build rules bring (see CMakeLists.txt).
int main() { return 0; }
