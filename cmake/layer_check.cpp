// Linked with one whole layer of the control and the layers below it, and nothing above: a layer
// that calls up the layers does not link.
int main() { return 0; }
