#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace registry {

// Holds back the user's input to the program's widgets (mouse buttons, wheel, keys) while it
// lives, and hands it on in order when released: for a long fill that gives the interface its
// turns but must not act on input before it is complete. Input that the window system still
// keeps is held back by the turns themselves (they exclude user input); this holds what reaches
// the widgets all the same.
class InputTrattenuto : public QObject
{
public:
    InputTrattenuto();
    ~InputTrattenuto() override;
    InputTrattenuto(const InputTrattenuto &) = delete;
    InputTrattenuto &operator=(const InputTrattenuto &) = delete;

    // Stops holding and posts what was held, except the input aimed at a widget for which
    // `scarta` answers true, which is dropped. The posted input is handled at the next turn.
    void rilascia(const std::function<bool(QObject *)> &scarta = {});

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Trattenuto
    {
        QPointer<QObject> destinatario;
        std::unique_ptr<QEvent> evento;
    };
    std::vector<Trattenuto> m_trattenuti;
    bool m_attivo = true;
};

} // namespace registry
