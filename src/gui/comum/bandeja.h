#pragma once
// The notification-area icon behind a small interface (a fake in tests).
#include <QImage>
#include <QString>

#include <functional>
#include <memory>

namespace arbenta::gui {

inline constexpr const char* BANDEJA_ID = "Arbenta_SEFAZ";
inline constexpr const char* BANDEJA_DICA = "Arbenta SEFAZ - Quorvane";

class Bandeja {
public:
    virtual ~Bandeja() = default;
    virtual void mostrar_notificacao(const QString& titulo, const QString& mensagem) = 0;
    virtual void parar() = 0;
};

struct AcoesBandeja {
    std::function<void()> mostrar_janela;       // "📋 Mostrar Janela" and a click on the icon
    std::function<void()> fechar_sistema_tray;  // "❌ Fechar Sistema"
};

// The Qt tray icon with its three-item menu. Throws std::runtime_error when the platform has
// no notification area.
std::unique_ptr<Bandeja> criar_bandeja_qt(const QImage& imagem, AcoesBandeja acoes);

// The tray image: logo.ico resized to 64x64, or the drawn image when it cannot be read.
QImage criar_imagem_bandeja(const QString& caminho_logo);
// The drawn image: #2c3e50, a #3498db ellipse in (10,10)-(54,54), "QV" in white at (20,20).
QImage desenhar_imagem_bandeja();

}  // namespace arbenta::gui
