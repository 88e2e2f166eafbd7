#include "app/AboutBox.h"
#include "app/Sorvane.h"
#include "widgets/Application.h"
#include "widgets/EndRequests.h"
#include "widgets/FontSubstitutes.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char *argv[])
{
    sorvane::Application app(argc, argv);
    sorvane::Application::setTitle(QStringLiteral("Sorvane"));
    sorvane::FontSubstitutes::install();
    // Made before the window, so that a request to end while the dictionary loads waits for
    // the event loop instead of killing the program. A shutdown, a logout or Ctrl+C closes
    // the window as its close button does: the record in editing is posted, the settings and
    // the dictionary are written.
    sorvane::EndRequests endRequests;
    TSorvane *made = nullptr;
    bool endRequested = false;
    const auto closeWindow = [&made] { made->close(); };
    QObject::connect(&endRequests, &sorvane::EndRequests::requested, [&] {
        // A box or dialog in front would hold the end until someone answered it; the close
        // itself waits until the handler that showed it has returned.
        for (int i = 0; i < 8 && QApplication::activeModalWidget(); ++i)
            QApplication::activeModalWidget()->close();
        if (made)
            QTimer::singleShot(0, made, closeWindow);
        else
            endRequested = true;
    });
    TSorvane window;
    made = &window;
    TAboutBox aboutBox(&window);
    window.setAboutBox(&aboutBox);
    window.show();
    if (endRequested)
        QTimer::singleShot(0, &window, closeWindow);
    return app.exec();
}
