#pragma once

#include <QtGlobal>

#include <QString>
#include <QVariant>

#include <array>

namespace core {
class Archivio;
}

// Questions about one declaration's state (may it still be changed, is it in a supply, has it
// an SX module, what its front page says of the sending) and the refresh of its four prospetto
// boxes from the presence of modules.
namespace declaration::checks {

// False once the declaration's supply has been processed (a valid processing date), sent or not;
// True otherwise, also for key 0. A read that fails throws: a guard that cannot be read refuses.
// A write it allows asks it again inside the write's unit of work (core::UnitaDiLavoro).
bool nonElaborato(const core::Archivio &archivio, qint32 key);
// False once the declaration's supply has been sent (a valid sending date): what the register
// shows as blocked. A read that fails throws, as above.
bool nonInviato(const core::Archivio &archivio, qint32 key);
// Both of the above, from one read of the supply: what a deletion of the whole declaration asks.
bool nonElaboratoNeInviato(const core::Archivio &archivio, qint32 key);
// "Impossibile cancellare un 770 già elaborato!": a deletion those refuse.
extern const QString testoGiaElaborato;
// True when the declaration has a row in TelematicoDettaglio.
bool giaInTelematico(const core::Archivio &archivio, qint32 key);
// True when the declaration has a module in 770SX; throws when it cannot be read.
bool esisteSX(const core::Archivio &archivio, qint32 key);
// The commitment to e-filing (impegnotrasm) of a value already read, as a number; 0 when it is
// not given (no row; an empty, blank, Null or non-numeric value).
int impegnoTrasmDi(const QVariant &impegno);
// Fills `flags` with {DichiarCorrett, DichiarIntegr} of a row already read (Null counts as 0)
// and answers True when either is set.
bool correttivaIntegrativaDi(const QVariant &correttiva, const QVariant &integrativa,
                             std::array<int, 2> &flags);
// NumInvio (16-bit); -1 when the declaration does not exist. Database errors reach the caller.
int leggiNumeroInvio(const core::Archivio &archivio, qint32 key);
// Sets CasellaProspettoST/SV/SX/SY of 770Testa to "1" or "0" from the presence of modules (ST:
// either ST table). Stops at the first failure, without a message, keeping the boxes already
// written; answers whether all four were written.
bool aggiornaCaselleProspetti(core::Archivio &archivio, qint32 key);

} // namespace declaration::checks
