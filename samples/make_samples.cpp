// Writes synthetic sample save files into a directory (not built yet).
int main() {
    return 0;
}
