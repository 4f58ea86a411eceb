#include "EarlyAnswer.h"
#include "Varnex.h"

int main(int argc, char** argv)
{
    if (const auto status = AnswerBeforeWindow(argc, argv))
        return *status;
    CHostApp app(argc, argv);
    app.InitInstance();
    return 0;
}
