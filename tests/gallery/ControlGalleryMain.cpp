// kelvamor-control-gallery [--scale TENTHS] [--png FILE]: shows the control gallery at the given
// user scale (10 = 100 %, 18 = 180 %); with --png renders it into FILE and ends.
#include "ControlGallery.h"

#include "app/base/AppSettings.h"
#include "controls/ScaledStyle.h"

#include <QApplication>
#include <QPixmap>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

// Arguments are read in pairs. An unknown option, or a flag missing its value, exits with code 2
// before any window is made.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    int scale = 10;
    QString png;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--scale") == 0 && i + 1 < argc) {
            scale = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
            png = QString::fromLocal8Bit(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--scale TENTHS] [--png FILE]\n", argv[0]);
            return 2;
        }
    }
    // Only 5 to 40 tenths are accepted. With ScaleD set to 10, ScaleM / ScaleD is the factor, so
    // 18 means 1.8.
    if (scale < 5 || scale > 40) {
        std::fprintf(stderr, "scale must be between 5 and 40 tenths\n");
        return 2;
    }
    // The style and scale are set before the gallery is created, so its layout is measured at the
    // requested scale.
    QApplication::setStyle(new kelvamor::TScaledStyle);
    kelvamor::TZuApp& settings = kelvamor::AppSettings();
    settings.ScaleM = scale;
    settings.ScaleD = 10;
    std::unique_ptr<kelvamor::TFormControlGallery> gallery(
        kelvamor::TFormBase::CreateWithoutResource<kelvamor::TFormControlGallery>());
    gallery->show();
    if (png.isEmpty())
        return application.exec();
    // Pending events are processed once so the shown window is laid out before grab renders it; a
    // failed save returns 1.
    QApplication::processEvents();
    if (!gallery->grab().save(png)) {
        std::fprintf(stderr, "cannot write %s\n", png.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
