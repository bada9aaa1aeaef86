/*
 * Declares the IProcessor client from one X-macro list, KELMORA_IPROCESSOR_OPERATIONS. The class
 * expands the list for its member declarations, and iprocessor.cpp expands it for the slot
 * enumeration, the operation table in Info() and the member definitions. Because every expansion
 * walks the same list, an operation's position is both its slot and its index in Operations(), and
 * adding, removing or reordering an OP line shifts all of them together. IInvokable offers
 * callString and callAttachment, which return the reply text and a TSOAPAttachment, matching the
 * list's two result kinds.
 */
#pragma once
// The service's interface IProcessor: its operations in slot order, each with its arguments (by
// their names on the wire) and its result kind.

#include "soapinterface.h"

#include <memory>

// OP(name, args, result); see soapinterface.h for the kinds.
#define KELMORA_IPROCESSOR_OPERATIONS(OP)                                                          \
    OP(Acknowledge, NoArgs, String)                                                                \
    OP(Getversion, NoArgs, String)                                                                 \
    OP(doPostOrder, Value, String)                                                                 \
    OP(doInsertOrder, Value, String)                                                               \
    OP(doInsertOrders, Value, String)                                                              \
    OP(doInsertOrderWithAuth, Auth, String)                                                        \
    OP(doReadOrders, Value, String)                                                                \
    OP(doGetOrderdata, Value, String)                                                              \
    OP(doJobsinInbox, Value, String)                                                               \
    OP(doGetLensdata, Value, Attachment)                                                           \
    OP(doGetTreatdata, Value, Attachment)                                                          \
    OP(doGetRangedata, Value, Attachment)                                                          \
    OP(doGetPricedata, Value, Attachment)                                                          \
    OP(doGetMacrodata, Value, Attachment)                                                          \
    OP(doGetFramedata, Value, Attachment)                                                          \
    OP(doGetUserLensdata, Value, Attachment)                                                       \
    OP(dogetTrackdata, Value, Attachment)                                                          \
    OP(doGetLensVersion, Value, String)                                                            \
    OP(doGetTreatVersion, Value, String)                                                           \
    OP(doGetRangeVersion, Value, String)                                                           \
    OP(doGetPriceVersion, Value, String)                                                           \
    OP(doGetMacroVersion, Value, String)                                                           \
    OP(doGetConvVersion, Value, String)                                                            \
    OP(doGetFramesVersion, Value, String)                                                          \
    OP(doGetFrameShapesVersion, Value, String)                                                     \
    OP(doGetCommunity, NoArgs, String)                                                             \
    OP(doGetLensdatalink, Value, String)                                                           \
    OP(doGetTreatdatalink, Value, String)                                                          \
    OP(doGetRangedatalink, Value, String)                                                          \
    OP(doGetPricedatalink, Value, String)                                                          \
    OP(doGetMacrodatalink, Value, String)                                                          \
    OP(doGetFramesDataLink, Value, String)                                                         \
    OP(doGetFrameShapesDataLink, Value, String)                                                    \
    OP(doGetConvDataLink, Value, String)                                                           \
    OP(doGetTrackdatastring, LowerValue, String)                                                   \
    OP(doGetuserLensdatalink, LowerValue, String)                                                  \
    OP(doGetLensdatastring, Value, String)                                                         \
    OP(doGetTreatdatastring, Value, String)                                                        \
    OP(doGetRangedatastring, Value, String)                                                        \
    OP(doGetPricedatastring, Value, String)                                                        \
    OP(doGetMacrodatastring, Value, String)                                                        \
    OP(doGetFramesDatastring, Value, String)                                                       \
    OP(doGetFrameShapesDatastring, Value, String)                                                  \
    OP(doGetuserLensdatastring, LowerValue, String)                                                \
    OP(doGetuserTreatdatastring, LowerValue, String)                                               \
    OP(doGetuserrangedatastring, LowerValue, String)                                               \
    OP(doGetusermacrodatastring, LowerValue, String)                                               \
    OP(doGetConvDataString, LowerValue, String)                                                    \
    OP(doGetuserFramedatastring, LowerValue, String)                                               \
    OP(doGetuserFrameShapedatastring, LowerValue, String)                                          \
    OP(doGetuserTechnicaldatastring, LowerValue, String)                                           \
    OP(doGetuserPricedatastring, LowerValue, String)                                               \
    OP(doJobstodownload, Value, String)                                                            \
    OP(doDownloadOrderfile, Value, Attachment)                                                     \
    OP(doDeleteOrderfile, Value, String)                                                           \
    OP(doValidateOrder, Value, String)                                                             \
    OP(doValidateOrders, Value, String)                                                            \
    OP(dodeleteInboxfile, Value, String)                                                           \
    OP(doDownloadEncodedOrderfile, Value, String)                                                  \
    OP(douploadtrackdata, Value, String)                                                           \
    OP(douploadlogging, Value, String)                                                             \
    OP(doGetOPCfiles, Value, String)                                                               \
    OP(doGetOPCfile, Value, Attachment)                                                            \
    OP(doGetLabinfo, Value, String)                                                                \
    OP(doGetFileData, Value, String)                                                               \
    OP(doGetFile, Value, Attachment)                                                               \
    OP(doUploadtracefile, Value, String)                                                           \
    OP(doUploadInboxfile, Value, String)                                                           \
    OP(dodownloadtracefiles, Value, String)                                                        \
    OP(dodownloadtracefile, Value, String)                                                         \
    OP(doGetCommontraces, Value, String)                                                           \
    OP(doGetCommontrace, Value, String)                                                            \
    OP(doGetTraceLibraries, Value, String)                                                         \
    OP(doGetTracesinLibrary, Value, String)                                                        \
    OP(doGetLibraryTracefile, Value, String)                                                       \
    OP(doGetLibraryTraceImage, Value, String)                                                      \
    OP(dodownloadshapefile, Value, String)                                                         \
    OP(doSendEmail, Value, String)                                                                 \
    OP(doSendMessage, Value, String)                                                               \
    OP(doGetLensMapping, Value, String)                                                            \
    OP(doFindLensbyIndexForm, Value, String)                                                       \
    OP(doGetLensdatabyfilter, Value, String)                                                       \
    OP(doGetEDIFile, Value, String)                                                                \
    OP(doProcessFunction, Value, String)                                                           \
    OP(doOrderbyXML, Value, String)                                                                \
    OP(doRequestXML, Value, String)                                                                \
    OP(doGetOrderStatus, Value, String)                                                            \
    OP(doGetWIP, LowerValue, String)                                                               \
    OP(doGetUser, LowerValue, String)                                                              \
    OP(doGetTrackB2BString, LowerValue, String)                                                    \
    OP(doCancelRequest, Value, String)                                                             \
    OP(doGetAvailability, Value, String)

// The inherited constructor takes the shared THTTPRIO, so objects built on one transport share its
// endpoint, proxy and time-out. A call blocks in that transport's local event loop and reports
// failure by throwing ESOAPError or one of its kinds, including ESOAPFault for a Fault in the
// reply.
class IProcessor : public IInvokable
{
public:
    using IInvokable::IInvokable;

    // Namespace, SOAP action and the operation table (index = slot).
    static const TSoapInterfaceInfo &Info();
    // Returns a reference into the function-local static of Info(). That static is initialised
    // once on first use, a step C++11 makes thread-safe, and lives until the program ends, so
    // callers may keep the reference.
    static const std::vector<TSoapOperation> &Operations() { return Info().Operations; }

    // One declaration per OP line, in list order. The definitions come from the same list expanded
    // with KELMORA_SOAP_DEFINE in iprocessor.cpp, so editing the list keeps declarations and
    // definitions in step.
    KELMORA_IPROCESSOR_OPERATIONS(KELMORA_SOAP_DECLARE)
};

using IProcessorRef = std::shared_ptr<IProcessor>;

// A ready-to-call reference. An empty Addr means the service's development build on this machine
// (its WSDL with UseWSDL, else its endpoint). Without HTTPRIO the reference makes and owns its
// own. Without WebNode the user's "ProxySettings.ini" in MyDocumentsPath() gives the proxy, when
// it names one.
IProcessorRef GetIProcessor(bool UseWSDL = false, const QString &Addr = QString(),
    std::shared_ptr<THTTPRIO> HTTPRIO = nullptr, const TExtraSoapConfig *WebNode = nullptr);
