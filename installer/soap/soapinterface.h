#pragma once
// What the service interfaces share: their invokable base and the macros that turn one
// operation list per interface (an X-macro of OP(name, args, result)) into declarations,
// definitions and the operation table, so the lists are written down once.
//
// args: NoArgs, Value (one argument "Value"), LowerValue (one argument "value"),
//       Auth ("aUser", "aPass", "Value").
// result: String, Attachment.

#include "soapclient.h"

#include <memory>

// The base of the service interfaces: the remote-interface object the calls go through.
class IInvokable
{
public:
    explicit IInvokable(std::shared_ptr<THTTPRIO> rio);
    THTTPRIO &RIO() const { return *pRIO; }
    std::shared_ptr<THTTPRIO> RIORef() const { return pRIO; }

protected:
    QString callString(const TSoapInterfaceInfo &intf, int slot, const QStringList &args) const;
    TSOAPAttachment callAttachment(const TSoapInterfaceInfo &intf, int slot,
        const QStringList &args) const;

private:
    std::shared_ptr<THTTPRIO> pRIO;
};

#define KELMORA_SOAP_RESULT_String QString
#define KELMORA_SOAP_RESULT_Attachment TSOAPAttachment

#define KELMORA_SOAP_PARAMS_NoArgs ()
#define KELMORA_SOAP_PARAMS_Value (const QString &Value)
#define KELMORA_SOAP_PARAMS_LowerValue (const QString &value)
#define KELMORA_SOAP_PARAMS_Auth (const QString &aUser, const QString &aPass, const QString &Value)

#define KELMORA_SOAP_ARGS_NoArgs QStringList()
#define KELMORA_SOAP_ARGS_Value QStringList { Value }
#define KELMORA_SOAP_ARGS_LowerValue QStringList { value }
#define KELMORA_SOAP_ARGS_Auth QStringList { aUser, aPass, Value }

#define KELMORA_SOAP_NAMES_NoArgs QStringList()
#define KELMORA_SOAP_NAMES_Value QStringList { QStringLiteral("Value") }
#define KELMORA_SOAP_NAMES_LowerValue QStringList { QStringLiteral("value") }
#define KELMORA_SOAP_NAMES_Auth                                                                   \
    QStringList { QStringLiteral("aUser"), QStringLiteral("aPass"), QStringLiteral("Value") }

#define KELMORA_SOAP_KIND_String TSoapResultKind::String
#define KELMORA_SOAP_KIND_Attachment TSoapResultKind::Attachment

// Inside a class body: one method per operation.
#define KELMORA_SOAP_DECLARE(name, args, result)                                                  \
    KELMORA_SOAP_RESULT_##result name KELMORA_SOAP_PARAMS_##args;

// An operation table entry.
#define KELMORA_SOAP_TABLE_ENTRY(name, args, result)                                              \
    TSoapOperation { QStringLiteral(#name), KELMORA_SOAP_NAMES_##args,                            \
        KELMORA_SOAP_KIND_##result },

// A slot number per operation, as an enumerator name.
#define KELMORA_SOAP_SLOT(name, args, result) Slot_##name,

#define KELMORA_SOAP_CALL_String callString
#define KELMORA_SOAP_CALL_Attachment callAttachment

// The method body of an operation of class cls.
#define KELMORA_SOAP_DEFINE(cls, name, args, result)                                              \
    KELMORA_SOAP_RESULT_##result cls::name KELMORA_SOAP_PARAMS_##args                             \
    {                                                                                             \
        return KELMORA_SOAP_CALL_##result(Info(), Slot_##name, KELMORA_SOAP_ARGS_##args);         \
    }
