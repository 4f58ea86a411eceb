#include "app/Varnex.h"

int main(int argc, char** argv)
{
    CHostApp app(argc, argv);
    app.InitInstance();
    return 0;
}
