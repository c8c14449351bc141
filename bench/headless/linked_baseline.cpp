// The baseline of the headless start-up measurement: linked to the same
// libraries as quillar-record, it is loaded as that program is and ends at
// once, so what quillar-record takes beyond it is its own start-up.
int main() { return 0; }
