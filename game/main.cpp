// Placeholder entry point until the app loop lands.
int main() { return 0; }
